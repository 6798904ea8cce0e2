/*
 * Drives the request debounce with a settable clock and two fake managers, so that each click
 * lands at an exact distance from the last stamped tick. Loading stamps the tick, and a debounced
 * request goes out only when at least 500 ms have passed since then, stamping it anew. The tests
 * judge a click by its sent flag, its result and the count of requests the fake kernel saw.
 */
#include <gtest/gtest.h>

#include <vector>

#include "channel/channel_requests.h"
#include "channel/manager_channel.h"
#include "module_state/module_state.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

// Both managers answer 7 at once; the clock starts at the module's load.
class DebounceTest : public test::ControlTest {
 protected:
  void SetUp() override {
    start_managers(7);
    load(1000);
  }
  void load(std::uint32_t t) {
    // The clock is set first because the reset stamps its current tick.
    clock_.set(t);
    ResetLastCallTick();
  }
  std::size_t sent() const { return kernel_.requests().size(); }
};

TEST_F(DebounceTest, ClicksCloserThan500msAfterTheLastSentOneAreDropped) {
  struct Case {
    std::uint32_t after_load;  // first click
    std::uint32_t gap;         // second click after the first
    bool first_sent, second_sent;
  } cases[] = {
      {499, 600, false, true},  // right after load nothing goes
      {500, 499, true, false},
      {500, 500, true, true},
      {5000, 1, true, false},
  };
  for (const Case& c : cases) {
    load(1000);
    // Requests pile up over the cases, so each case counts from here.
    std::size_t before = sent();
    bool first = false, second = false;
    clock_.set(1000 + c.after_load);
    long r1 = DebouncedClientRequest(2, nullptr, "Item", &first);
    clock_.advance(c.gap);
    long r2 = DebouncedClientRequest(2, nullptr, "Item", &second);
    EXPECT_EQ(first, c.first_sent) << c.after_load << "/" << c.gap;
    EXPECT_EQ(second, c.second_sent) << c.after_load << "/" << c.gap;
    // A dropped click returns 0, which the managers' answer of 7 can't be mistaken for.
    EXPECT_EQ(r1, c.first_sent ? 7 : 0);
    EXPECT_EQ(r2, c.second_sent ? 7 : 0);
    EXPECT_EQ(sent() - before, std::size_t(c.first_sent) + std::size_t(c.second_sent));
  }
}

TEST_F(DebounceTest, OneTickIsSharedByBothChannels) {
  clock_.advance(1000);
  bool server = false, client = false;
  DebouncedServerRequest(21, "caption", "text", &server);
  clock_.advance(100);
  DebouncedClientRequest(2, nullptr, "Item", &client);
  EXPECT_TRUE(server);
  EXPECT_FALSE(client);
  ASSERT_EQ(sent(), 1u);
  EXPECT_EQ(kernel_.requests()[0].command, 21);
}

TEST_F(DebounceTest, UndebouncedRequestsNeitherReadNorStampTheTick) {
  clock_.advance(100);  // still inside the 500 ms after load
  EXPECT_EQ(LockedClientRequest(3, nullptr, "RPG"), 7);
  EXPECT_EQ(LockedServerRequest(19, nullptr, "RPG"), 7);
  // Now at 1500; a stamp by the requests at 1100 would leave a gap of 400 and drop this click.
  clock_.advance(400);  // 500 ms after load; the top-pane requests did not count
  bool go = false;
  DebouncedClientRequest(2, nullptr, "Item", &go);
  EXPECT_TRUE(go);
  EXPECT_EQ(sent(), 3u);
}

TEST_F(DebounceTest, DifferenceIsTakenModulo32Bits) {
  struct Case {
    std::uint32_t last, now;
    bool sent;
  } cases[] = {
      {0xFFFFFF00u, 0x000000F4u, true},   // 500 ms across the wrap
      {0xFFFFFF00u, 0x000000F3u, false},  // 499 ms across the wrap
      {0xFFFFFFFFu, 0x00000000u, false},
  };
  for (const Case& c : cases) {
    load(c.last);
    clock_.set(c.now);
    EXPECT_EQ(RequestDebounce(), c.sent) << std::hex << c.last << " " << c.now;
    // A dropped call leaves the tick alone, so repeated clicks don't prolong the wait.
    EXPECT_EQ(g_dwLastCallTick, c.sent ? c.now : c.last);
  }
}

}  // namespace
}  // namespace vx
