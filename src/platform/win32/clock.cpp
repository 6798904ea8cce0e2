#include "platform/clock.h"

#include <windows.h>

#include "platform/win32/ports.h"

namespace vx::win32 {

std::uint32_t Clock::tick() { return GetTickCount(); }

void Clock::sleep(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint64_t Clock::system_file_time() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return static_cast<std::uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

}  // namespace vx::win32
