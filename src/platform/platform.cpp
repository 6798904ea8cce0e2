#include "platform/platform.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace vx {
namespace {

Platform merged(const Platform& ports) {
  const Platform& real = native_platform();
  Platform p = ports;
  if (!p.registry) p.registry = real.registry;
  if (!p.device) p.device = real.device;
  if (!p.kernel) p.kernel = real.kernel;
  if (!p.clock) p.clock = real.clock;
  if (!p.ui) p.ui = real.ui;
  if (!p.threads) p.threads = real.threads;
  if (!p.com) p.com = real.com;
  if (!p.files) p.files = real.files;
  if (!p.modules) p.modules = real.modules;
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
