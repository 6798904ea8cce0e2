// Counts COM initialisations and uninitialisations of the calling threads.
#pragma once

#include <atomic>

#include "platform/com.h"

namespace vx::test {

class FakeCom final : public ComPort {
 public:
  // Counts the call whatever result_ holds, so initialized() gives attempts, not successes. The
  // result is 0 (S_OK) until set_result changes it for the calls that follow.
  std::int32_t initialize_apartment() override {
    ++initialized_;
    return result_;
  }
  void uninitialize() override { ++uninitialized_; }
  void set_result(std::int32_t hr) { result_ = hr; }
  int initialized() const { return initialized_; }
  int uninitialized() const { return uninitialized_; }

 private:
  std::atomic<int> initialized_{0};
  std::atomic<int> uninitialized_{0};
  std::atomic<std::int32_t> result_{0};
};

}  // namespace vx::test
