// Real threads that a test can wait for: every started body runs on a new std::thread, and
// join_all() waits for all of them (also those started meanwhile). Destruction joins too.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace vx::test {

class JoiningThreads final : public ThreadPort {
 public:
  ~JoiningThreads() override { join_all(); }

  bool start_detached(std::function<void()> body) override {
    std::lock_guard<std::mutex> lock(mutex_);
    threads_.emplace_back([body = std::move(body)] {
      try {
        body();
      } catch (...) {
      }
    });
    ++started_;
    return true;
  }

  void join_all() {
    for (;;) {
      std::vector<std::thread> threads;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (threads_.empty()) return;
        threads.swap(threads_);
      }
      for (std::thread& t : threads) t.join();
    }
  }

  int started() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return started_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  int started_ = 0;
};

}  // namespace vx::test
