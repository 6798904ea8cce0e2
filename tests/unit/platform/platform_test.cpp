// The process-wide platform object: installing some ports keeps the real ones for the rest. (A
// port a target leaves out is a link error: every port has its native::<port>() function.)
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/fake_clock.h"

namespace vx {
namespace {

TEST(PlatformTest, AnInstalledPortReplacesOnlyItsOwnAndGoesAtTheEndOfItsScope) {
  test::FakeClock clock(42);
  {
    Platform ports;
    ports.clock = &clock;
    ScopedPlatform scope(ports);
    EXPECT_EQ(platform().clock, &clock);
    EXPECT_EQ(platform().clock->tick(), 42u);
#define VX_EXPECT_REAL(Type, member)                                   \
  if (std::string(#member) != "clock") {                               \
    EXPECT_EQ(platform().member, native_platform().member) << #member; \
  }
    VX_PORTS(VX_EXPECT_REAL)
#undef VX_EXPECT_REAL
  }
  EXPECT_EQ(platform().clock, native_platform().clock);
}

}  // namespace
}  // namespace vx
