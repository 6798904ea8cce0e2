// The test program's own operator new and delete, metered: the bytes handed out and not yet
// taken back, their peak, a limit past which an allocation throws std::bad_alloc, and one
// chosen allocation that fails. Only the program that links allocation_meter.cpp has them.
#pragma once

#include <cstddef>

namespace vx::test {

struct AllocationMeter {
  // Bytes allocated and not yet freed, by this program's operator new.
  static std::size_t live();
  // The highest `live` since the last reset_peak().
  static std::size_t peak();
  static void reset_peak();
  // An allocation that would take `live` past `bytes` throws (0: no limit).
  static void set_limit(std::size_t bytes);
  // The next allocation of at least `bytes` throws, once (0: none).
  static void fail_next_of_at_least(std::size_t bytes);
};

// A limit for the life of a scope, `above` bytes past what is live now.
class ScopedAllocationLimit {
 public:
  explicit ScopedAllocationLimit(std::size_t above) {
    AllocationMeter::set_limit(AllocationMeter::live() + above);
  }
  ~ScopedAllocationLimit() { AllocationMeter::set_limit(0); }
  ScopedAllocationLimit(const ScopedAllocationLimit&) = delete;
  ScopedAllocationLimit& operator=(const ScopedAllocationLimit&) = delete;
};

}  // namespace vx::test
