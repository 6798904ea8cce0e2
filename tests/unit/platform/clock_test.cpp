#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vx {
namespace {

// The 64-bit count a module makes from the 32-bit tick where the system has no 64-bit one.
TEST(ExtendTickCount, CountsOnAcrossEachWrapOfTheThirtyTwoBitTick) {
  struct Reading {
    std::uint32_t now;
    std::uint64_t count;
  };
  const Reading readings[] = {
      {1000, 1000},
      {1000, 1000},                // the same reading again
      {0xFFFFFFF0u, 0xFFFFFFF0u},  // just before the wrap
      {5, 0x100000005ull},         // after it
      {0x80000000u, 0x180000000ull},
      {4, 0x200000004ull},  // the second wrap
  };
  std::uint64_t state = 0;
  for (const Reading& r : readings) {
    state = ExtendTickCount(state, r.now);
    EXPECT_EQ(state, r.count) << r.now;
  }
}

}  // namespace
}  // namespace vx
