// Console output of VantoraAdmin: the texts are GBK (the menu's language), written as they are.
#pragma once

namespace vx::admin {

// printf-style line output to standard output, flushed at once (a scheduled task's log, a
// progress line that must show before the next program is done).
void Out(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same to standard error.
void Err(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vx::admin
