/*
 * All four requests end in locked_request, where one flag picks both the lock and the sender, so a
 * request cannot go out under the other channel's lock.
 */
#include "channel/channel_requests.h"

#include <memory>

#include "channel/manager_channel.h"
#include "module_state/module_state.h"

namespace vx {
namespace {

long locked_request(bool server, short wCommand, const char* szParam, const char* szText) {
  // Declared before the guard, this reference is released after it, so the locks outlive the hold.
  // The hold lasts through the wait for the manager's answer.
  std::shared_ptr<ChannelLocks> locks = AcquireChannelLocks();
  CriticalSectionLock hold(server ? locks->server : locks->client);
  return server ? SendServerRequest(wCommand, szParam, szText)
                : SendClientRequest(wCommand, szParam, szText);
}

long debounced_request(bool server, short wCommand, const char* szParam, const char* szText,
                       bool* sent) {
  // Asked before the lock, so a suppressed call returns at once. A manager may also answer 0; only
  // *sent tells the two apart.
  bool go = RequestDebounce();
  if (sent) *sent = go;
  if (!go) return 0;
  return locked_request(server, wCommand, szParam, szText);
}

}  // namespace

long DebouncedServerRequest(short wCommand, const char* szParam, const char* szText, bool* sent) {
  return debounced_request(true, wCommand, szParam, szText, sent);
}

long DebouncedClientRequest(short wCommand, const char* szParam, const char* szText, bool* sent) {
  return debounced_request(false, wCommand, szParam, szText, sent);
}

long LockedServerRequest(short wCommand, const char* szParam, const char* szText) {
  return locked_request(true, wCommand, szParam, szText);
}

long LockedClientRequest(short wCommand, const char* szParam, const char* szText) {
  return locked_request(false, wCommand, szParam, szText);
}

}  // namespace vx
