#include "platform/platform.h"

#include <atomic>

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

// Ports are installed before the threads that use them start, and replaced only by tests
// between cases; readers take the pointer once per use.
std::atomic<const Platform*> g_current{nullptr};
Platform g_slots[2];
int g_slot = 0;

}  // namespace

const Platform& platform() {
  const Platform* p = g_current.load(std::memory_order_acquire);
  return p ? *p : native_platform();
}

void install_platform(const Platform& ports) {
  g_slot ^= 1;
  g_slots[g_slot] = merged(ports);
  g_current.store(&g_slots[g_slot], std::memory_order_release);
}

ScopedPlatform::ScopedPlatform(const Platform& ports) : previous_(platform()) {
  install_platform(ports);
}

ScopedPlatform::~ScopedPlatform() { install_platform(previous_); }

}  // namespace vx
