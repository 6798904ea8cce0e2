// The C++ threads of the toolchain (winpthreads) read GetTickCount64, which Windows XP's
// kernel32 does not export. The module defines that import's pointer itself: the linker takes
// the module's definition before the import library's, so the module imports nothing newer than
// XP. The pointer starts at a function that calls GetTickCount64 where kernel32 has it and
// otherwise extends the 32-bit tick count to 64 bits.
#include <windows.h>

#include <cstdint>

#include "platform/clock.h"

namespace {

using TickCount64 = ULONGLONG(WINAPI*)();

// The 32-bit count extended (vx::ExtendTickCount); the threads read it for every timed wait.
ULONGLONG extended_tick_count() {
  static std::uint64_t state = 0;
  std::uint64_t old = __atomic_load_n(&state, __ATOMIC_ACQUIRE);
  for (;;) {
    const std::uint64_t next = vx::ExtendTickCount(old, GetTickCount());
    if (__atomic_compare_exchange_n(&state, &old, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
      return next;
  }
}

ULONGLONG WINAPI first_tick_count64();

}  // namespace

// The import's pointer, named as the import library names it.
extern "C" TickCount64 vx_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0");
TickCount64 vx_imp_GetTickCount64 = first_tick_count64;

namespace {

ULONGLONG WINAPI fallback_tick_count64() { return extended_tick_count(); }

// The first call picks the function for every later one.
ULONGLONG WINAPI first_tick_count64() {
  TickCount64 system = reinterpret_cast<TickCount64>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64")));
  TickCount64 chosen = system ? system : fallback_tick_count64;
  __atomic_store_n(&vx_imp_GetTickCount64, chosen, __ATOMIC_RELEASE);
  return chosen();
}

}  // namespace
