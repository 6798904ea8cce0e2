// Requests of the script methods: one request on one channel under that channel's lock,
// optionally through the request debounce shared by the debounced methods.
#pragma once

namespace vx {

// A debounced request on one channel under its lock. *sent tells whether it went; a
// suppressed request returns 0.
long DebouncedServerRequest(short wCommand, const char* szParam, const char* szText,
                            bool* sent = nullptr);
long DebouncedClientRequest(short wCommand, const char* szParam, const char* szText,
                            bool* sent = nullptr);

// A request without the debounce, under its channel's lock.
long LockedServerRequest(short wCommand, const char* szParam, const char* szText);
long LockedClientRequest(short wCommand, const char* szParam, const char* szText);

}  // namespace vx
