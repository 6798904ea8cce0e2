// A controllable millisecond tick: tests set and advance it; sleeping advances it at once.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace vx::test {

class FakeClock final : public ClockPort {
 public:
  explicit FakeClock(std::uint32_t start = 100000) : now_(start) {}
  std::uint32_t tick() override { return now_.load(); }
  void sleep(std::uint32_t milliseconds) override {
    slept_ += milliseconds;
    now_ += milliseconds;
  }
  // The system time: a fixed file time that tests set.
  std::uint64_t system_file_time() override { return file_time_.load(); }
  void set_file_time(std::uint64_t t) { file_time_ = t; }
  void set(std::uint32_t t) { now_ = t; }
  void advance(std::uint32_t ms) { now_ += ms; }
  std::uint64_t slept() const { return slept_.load(); }

 private:
  std::atomic<std::uint32_t> now_;
  std::atomic<std::uint64_t> slept_{0};
  std::atomic<std::uint64_t> file_time_{0x01D9000000000000ull};
};

}  // namespace vx::test
