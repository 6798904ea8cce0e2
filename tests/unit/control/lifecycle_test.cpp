#include <gtest/gtest.h>

#include <memory>

#include "module_state/module_state.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

// These tests make and end their controls themselves and step the clock as each case needs.
class LifecycleTest : public test::ControlTest {
 protected:
  void SetUp() override {
    clock_.set(50000);
    ResetLastCallTick();
  }
};

TEST_F(LifecycleTest, ConstructionInitialisesComAndHoldsTheLocks) {
  long before = ChannelLockInstanceCount();
  auto ctrl = std::make_unique<CVantoraOcxCtrl>();
  EXPECT_EQ(com_.initialized(), 1);
  EXPECT_EQ(ChannelLockInstanceCount(), before + 1);
  EXPECT_TRUE(ChannelLocksExist());
  clock_.advance(2000);
  ctrl.reset();
  EXPECT_EQ(ChannelLockInstanceCount(), before);
}

TEST_F(LifecycleTest, DestructionWithin2000msOfTheLastRequestKeepsLocksAndCom) {
  struct Case {
    std::uint32_t after_last;
    bool released;
  } cases[] = {{1999, false}, {2000, true}, {0, false}, {60000, true}};
  for (const Case& c : cases) {
    auto ctrl = std::make_unique<CVantoraOcxCtrl>();
    long held = ChannelLockInstanceCount();
    int uninit = com_.uninitialized();
    std::uint32_t last = clock_.tick();
    g_dwLastCallTick = last;
    clock_.advance(c.after_last);
    ctrl.reset();
    EXPECT_EQ(ChannelLockInstanceCount(), c.released ? held - 1 : held) << c.after_last;
    EXPECT_EQ(com_.uninitialized(), c.released ? uninit + 1 : uninit) << c.after_last;
    EXPECT_EQ(g_dwLastCallTick, c.released ? clock_.tick() : last) << c.after_last;
    clock_.advance(10000);
  }
}

TEST_F(LifecycleTest, DestructionRightAfterModuleLoadKeepsTheLocks) {
  long before = ChannelLockInstanceCount();
  auto ctrl = std::make_unique<CVantoraOcxCtrl>();
  clock_.advance(1500);
  ctrl.reset();
  EXPECT_EQ(ChannelLockInstanceCount(), before + 1);
}

TEST_F(LifecycleTest, FailedComInitialisationIsNotUndone) {
  // Another apartment model is already in force on this thread.
  com_.set_result(static_cast<std::int32_t>(0x80010106u));
  auto ctrl = std::make_unique<CVantoraOcxCtrl>();
  clock_.advance(5000);
  ctrl.reset();
  EXPECT_EQ(com_.uninitialized(), 0);
}

TEST_F(LifecycleTest, ARequestInFlightKeepsTheLocksPastTheLastInstance) {
  clock_.advance(5000);
  while (ChannelLockInstanceCount() > 0) ReleaseChannelLockInstance();
  auto ctrl = std::make_unique<CVantoraOcxCtrl>();
  std::shared_ptr<ChannelLocks> in_flight = AcquireChannelLocks();
  in_flight->client.enter();
  clock_.advance(5000);
  ctrl.reset();  // the last instance goes while the request holds the client lock
  EXPECT_EQ(ChannelLockInstanceCount(), 0);
  EXPECT_TRUE(ChannelLocksExist());
  in_flight->client.leave();  // still a live lock: no use after deletion
  in_flight.reset();
  EXPECT_FALSE(ChannelLocksExist());
  // A later request gets a fresh pair.
  EXPECT_TRUE(AcquireChannelLocks() != nullptr);
}

}  // namespace
}  // namespace vx
