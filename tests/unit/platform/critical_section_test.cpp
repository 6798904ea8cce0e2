// The critical section of the threads port is recursive for its owner and excludes every other
// thread until the owner has left it as often as it entered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/threads.h"

namespace vx {
namespace {

// Gives a thread that is about to block a moment to get there. A slow thread makes the check
// after it pass without proving anything, never fail by itself.
void let_it_run() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

TEST(CriticalSection, AnotherThreadWaitsUntilItIsLeftAsOftenAsEntered) {
  CriticalSection cs;
  cs.enter();
  cs.enter();  // the owner enters again without waiting for itself
  std::atomic<bool> started{false}, inside{false};
  std::thread other([&] {
    started = true;
    cs.enter();
    inside = true;
    cs.leave();
  });
  while (!started) std::this_thread::yield();
  let_it_run();
  EXPECT_FALSE(inside) << "entered while held twice";
  cs.leave();
  let_it_run();
  EXPECT_FALSE(inside) << "entered while still held once";
  cs.leave();
  other.join();
  EXPECT_TRUE(inside);
}

}  // namespace
}  // namespace vx
