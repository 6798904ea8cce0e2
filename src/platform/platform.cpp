#include "platform/platform.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace vx {
namespace {

Platform merged(const Platform& ports) {
  const Platform& real = native_platform();
  Platform p = ports;
#define VX_MERGE_PORT(Type, member) \
  if (!p.member) p.member = real.member;
  VX_PORTS(VX_MERGE_PORT)
#undef VX_MERGE_PORT
  return p;
}

// Every installed set stays where it is for the life of the process, so a thread that took
// the pointer just before a replacement still reads a whole, unchanged set. Sets are
// installed at start-up and by tests, a few each.
std::atomic<const Platform*> g_current{nullptr};
std::mutex g_install_mutex;
std::deque<Platform>& installed() {
  static auto* sets = new std::deque<Platform>;  // never destroyed: threads may outlive exit
  return *sets;
}

}  // namespace

const Platform& native_platform() {
  static const Platform ports{
#define VX_NATIVE_MEMBER(Type, member) &native::member(),
      VX_PORTS(VX_NATIVE_MEMBER)
#undef VX_NATIVE_MEMBER
  };
  return ports;
}

const Platform& platform() {
  const Platform* p = g_current.load(std::memory_order_acquire);
  return p ? *p : native_platform();
}

void install_platform(const Platform& ports) {
  std::lock_guard<std::mutex> lock(g_install_mutex);
  installed().push_back(merged(ports));
  g_current.store(&installed().back(), std::memory_order_release);
}

ScopedPlatform::ScopedPlatform(const Platform& ports) : previous_(platform()) {
  install_platform(ports);
}

ScopedPlatform::~ScopedPlatform() { install_platform(previous_); }

}  // namespace vx
