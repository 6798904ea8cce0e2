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

}  // namespace vx
