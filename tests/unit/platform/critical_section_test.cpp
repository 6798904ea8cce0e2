// The critical section of the threads port is recursive for its owner and excludes every other
// thread until the owner has left it as often as it entered.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/threads.h"

namespace vx {
namespace {

// Gives a thread that is about to block a moment to get there. A slow thread makes the check
// after it pass without proving anything, never fail by itself.
void let_it_run() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// A step another thread must reach. One that does not come within this bound fails the test
// instead of hanging it.
bool arrives(std::future<void>& step) {
  return step.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// Shared by the threads; kept alive by a thread left blocked in the lock after a failure.
struct Shared {
  CriticalSection cs;
  std::atomic<bool> started{false}, inside{false};
};

TEST(CriticalSection, AnotherThreadWaitsUntilItIsLeftAsOftenAsEntered) {
  auto s = std::make_shared<Shared>();
  std::promise<void> held_twice, leave_once, leave_again, got_in;
  std::future<void> held = held_twice.get_future(), in = got_in.get_future();
  // The owner enters twice without waiting for itself, then leaves when told.
  std::thread owner([s, held_twice = std::move(held_twice), once = leave_once.get_future(),
                     again = leave_again.get_future()]() mutable {
    s->cs.enter();
    s->cs.enter();
    held_twice.set_value();
    once.wait();
    s->cs.leave();
    again.wait();
    s->cs.leave();
  });
  if (!arrives(held)) {
    owner.detach();
    FAIL() << "the owner could not enter again";
  }
  std::thread other([s, got_in = std::move(got_in)]() mutable {
    s->started = true;
    s->cs.enter();
    s->inside = true;
    s->cs.leave();
    got_in.set_value();
  });
  while (!s->started) std::this_thread::yield();
  let_it_run();
  EXPECT_FALSE(s->inside) << "entered while held twice";
  leave_once.set_value();
  let_it_run();
  EXPECT_FALSE(s->inside) << "entered while still held once";
  leave_again.set_value();
  owner.join();
  if (!arrives(in)) {
    other.detach();
    FAIL() << "not entered after the owner left as often as it entered";
  }
  other.join();
  EXPECT_TRUE(s->inside);
}

}  // namespace
}  // namespace vx
