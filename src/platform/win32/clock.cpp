/*
 * Reads the system's clocks and sleeps, each method being a thin call to Win32.
 */
#include "platform/clock.h"

#include <windows.h>

namespace vx::win32 {

class Clock final : public ClockPort {
 public:
  std::uint32_t tick() override;
  void sleep(std::uint32_t milliseconds) override;
  std::uint64_t system_file_time() override;
};

// Milliseconds since system start, wrapping to 0 after about 49.7 days; unsigned subtraction of
// two readings stays right across one wrap.
std::uint32_t Clock::tick() { return GetTickCount(); }

void Clock::sleep(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint64_t Clock::system_file_time() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  // Widened before the shift, which would otherwise overflow 32 bits: high 1 and low 5 give
  // 4294967301.
  return static_cast<std::uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

}  // namespace vx::win32

namespace vx::native {

ClockPort& clock() {
  static win32::Clock port;
  return port;
}

}  // namespace vx::native
