/*
 * Supplies the lock and the detached threads of the platform layer from the C++ standard library.
 */
#include "platform/threads.h"

#include <mutex>
#include <system_error>
#include <thread>

namespace vx {

struct CriticalSection::Impl {
  // Recursive, so the owning thread may enter again; it must leave as many times as it entered.
  std::recursive_mutex mutex;
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {}
CriticalSection::~CriticalSection() = default;
void CriticalSection::enter() { impl_->mutex.lock(); }
void CriticalSection::leave() { impl_->mutex.unlock(); }

namespace posix {

class Threads final : public ThreadPort {
 public:
  bool start_detached(std::function<void()> body) override;
};

bool Threads::start_detached(std::function<void()> body) {
  try {
    std::thread([body = std::move(body)] {
      try {
        body();
      } catch (...) {
        // A thread's body never lets an exception end the process.
      }
    }).detach();
    // True means only that the thread started; `body` may not have run yet. False means it never
    // will.
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace posix
}  // namespace vx

namespace vx::native {

ThreadPort& threads() {
  static posix::Threads port;
  return port;
}

}  // namespace vx::native
