// A failed property of a fuzz target: the reason on the error output, then the abort that
// makes libFuzzer keep the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vx::fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}
inline void check(bool condition, const char* what) {
  if (!condition) fail(what);
}

}  // namespace vx::fuzz
