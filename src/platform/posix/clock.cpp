/*
 * Serves time from two POSIX clocks: a millisecond counter from the monotonic clock, which setting
 * the system time does not move, and the wall clock in the Windows file-time format. It holds no
 * state.
 */
#include "platform/clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace vx::posix {

class Clock final : public ClockPort {
 public:
  std::uint32_t tick() override;
  void sleep(std::uint32_t milliseconds) override;
  std::uint64_t system_file_time() override;
};

std::uint32_t Clock::tick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so the counter wraps to 0 after about 49.7 days; an unsigned difference
  // of two ticks stays right across one wrap.
  return static_cast<std::uint32_t>(ms);
}

void Clock::sleep(std::uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::uint64_t Clock::system_file_time() {
  // 11,644,473,600 seconds lie between 1 January 1601 and 1 January 1970.
  constexpr std::uint64_t kEpochDifference = 11644473600ull;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // File time counts units of 100 ns: the Unix time 1 s gives 11,644,473,601 * 10,000,000 =
  // 116,444,736,010,000,000.
  return (static_cast<std::uint64_t>(ts.tv_sec) + kEpochDifference) * 10000000ull +
         static_cast<std::uint64_t>(ts.tv_nsec) / 100u;
}

}  // namespace vx::posix

namespace vx::native {

ClockPort& clock() {
  static posix::Clock port;
  return port;
}

}  // namespace vx::native
