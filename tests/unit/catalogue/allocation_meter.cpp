/*
 * Gives the program that links it a global operator new and delete that count bytes. The new forms
 * end in allocate and the delete forms in release; allocate stores the requested size in front of
 * the block, so release needs only the pointer to know what to subtract. The counters are atomics
 * shared by all threads, and AllocationMeter's methods read and set them.
 */
#include "unit/catalogue/allocation_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vx::test {
namespace {

// Each block carries its size in front, kept at the alignment operator new promises.
constexpr std::size_t kFront = alignof(std::max_align_t);

std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_limit{0};
std::atomic<std::size_t> g_fail_at_least{0};

void* allocate(std::size_t size) {
  std::size_t fail = g_fail_at_least.load();
  // Swapping in 0 disarms the failure: of two threads that both read 100, one fails and the other
  // carries on.
  if (fail && size >= fail && g_fail_at_least.compare_exchange_strong(fail, 0)) return nullptr;
  const std::size_t limit = g_limit.load();
  // Adds first and checks after: with 90 live and a limit of 100, a request for 20 gives 110, goes
  // back to 90 and returns null; a request for 10 passes.
  const std::size_t live = g_live.fetch_add(size) + size;
  if (limit && live > limit) {
    g_live.fetch_sub(size);
    return nullptr;
  }
  std::size_t peak = g_peak.load();
  // A failed exchange reloads peak, so the loop ends once another thread has stored a higher one.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
  char* block = static_cast<char*>(std::malloc(size + kFront));
  if (!block) {
    g_live.fetch_sub(size);
    return nullptr;
  }
  *reinterpret_cast<std::size_t*>(block) = size;
  return block + kFront;
}

void release(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kFront;
  g_live.fetch_sub(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

void* allocate_or_throw(std::size_t size) {
  void* p = allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

std::size_t AllocationMeter::live() { return g_live.load(); }
std::size_t AllocationMeter::peak() { return g_peak.load(); }
// Starts again from what is live, not from 0.
void AllocationMeter::reset_peak() { g_peak.store(g_live.load()); }
void AllocationMeter::set_limit(std::size_t bytes) { g_limit.store(bytes); }
void AllocationMeter::fail_next_of_at_least(std::size_t bytes) { g_fail_at_least.store(bytes); }

}  // namespace vx::test

void* operator new(std::size_t size) { return vx::test::allocate_or_throw(size); }
void* operator new[](std::size_t size) { return vx::test::allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return vx::test::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return vx::test::allocate(size);
}
void operator delete(void* p) noexcept { vx::test::release(p); }
void operator delete[](void* p) noexcept { vx::test::release(p); }
void operator delete(void* p, std::size_t) noexcept { vx::test::release(p); }
void operator delete[](void* p, std::size_t) noexcept { vx::test::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { vx::test::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { vx::test::release(p); }
