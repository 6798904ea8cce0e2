// The millisecond tick counter and sleeping.
#pragma once

#include <cstdint>

namespace vx {

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  // Milliseconds since boot, 32 bits, wrapping.
  virtual std::uint32_t tick() = 0;
  virtual void sleep(std::uint32_t milliseconds) = 0;
  // The system time (UTC) as a file time: 100-nanosecond units since 1 January 1601.
  virtual std::uint64_t system_file_time() = 0;
};

// A 64-bit count of milliseconds made from readings of the 32-bit one: `state` holds the number
// of wraps in its high half and the last reading in its low half. A reading below the last one
// is a wrap, so the count stays right while it is read at least once per wrap (49.7 days).
// Returns the new state, which is the 64-bit count.
constexpr std::uint64_t ExtendTickCount(std::uint64_t state, std::uint32_t now) {
  std::uint64_t wraps = state >> 32;
  if (now < static_cast<std::uint32_t>(state)) ++wraps;
  return wraps << 32 | now;
}

}  // namespace vx
