// Threads on demand: a started body is queued until the test runs it, run at once, or the
// start fails, as the test chooses.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/threads.h"

namespace vx::test {

class FakeThreads final : public ThreadPort {
 public:
  enum class Mode { kQueue, kRunAtOnce, kFail };

  explicit FakeThreads(Mode mode = Mode::kQueue) : mode_(mode) {}
  void set_mode(Mode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
  }

  bool start_detached(std::function<void()> body) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++attempts_;
      if (mode_ == Mode::kFail) return false;
      ++started_;
      if (mode_ == Mode::kQueue) {
        pending_.push_back(std::move(body));
        return true;
      }
    }
    body();
    return true;
  }

  // Runs the queued bodies in start order, also those they start; the number run.
  int run_pending() {
    int n = 0;
    for (;;) {
      std::function<void()> body;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) return n;
        body = std::move(pending_.front());
        pending_.pop_front();
      }
      body();
      ++n;
    }
  }

  int started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }
  int attempts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return attempts_;
  }

 private:
  mutable std::mutex mutex_;
  Mode mode_;
  std::deque<std::function<void()>> pending_;
  int started_ = 0;
  int attempts_ = 0;
};

}  // namespace vx::test
