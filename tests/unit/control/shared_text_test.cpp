#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "channel/channel_requests.h"
#include "channel/manager_channel.h"
#include "module_state/module_state.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

TEST(SharedText, ReadersSeeACompleteNameOrAnEmptyBuffer) {
  const std::string a(259, 'a');
  const std::string b(100, 'b');
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      StoreLastGameName(i % 2 ? a.c_str() : b.c_str());
      if (i % 3 == 0) ClearLastGameName();
      StoreRoleTitle(i % 2 ? b.c_str() : a.c_str());
    }
    stop = true;
  });
  long seen = 0;
  while (!stop) {
    PathBuffer name = LoadLastGameName();
    std::string s(name.view());
    ASSERT_TRUE(s.empty() || s == a || s == b) << s.size();
    PathBuffer title = LoadRoleTitle();
    std::string t(title.view());
    ASSERT_TRUE(t.empty() || t == a || t == b) << t.size();
    ++seen;
  }
  writer.join();
  EXPECT_GT(seen, 0);
}

TEST(SharedText, LongNamesAreCutTo259BytesOnACharacterBoundary) {
  std::string name = std::string(258, 'x') + "\x9C\x5C";  // 淺 would need bytes 258 and 259
  StoreLastGameName(name.c_str());
  EXPECT_EQ(LoadLastGameName().view(), std::string(258, 'x'));
  StoreLastGameName("short");
  PathBuffer now = LoadLastGameName();
  EXPECT_EQ(now.view(), "short");
  for (std::size_t i = 5; i < now.capacity(); ++i) ASSERT_EQ(now.bytes()[i], 0) << i;
  ClearLastGameName();
  EXPECT_TRUE(LoadLastGameName().empty());
}

// Requests on other threads keep running while control instances come and go: the locks they
// hold are never deleted under them.
using ChannelLocksTest = test::ControlTest;

TEST_F(ChannelLocksTest, RequestsOutliveTheInstancesThatCreatedTheLocks) {
  kernel_.start_manager(kClientChannel.mapping, kClientChannel.request_event,
                        kClientChannel.answer_event, [](const test::SeenRequest&) {
                          return test::FakeKernel::Answer{1, true};
                        });
  std::atomic<bool> stop{false};
  std::atomic<long> answered{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < 3; ++i) {
    senders.emplace_back([&] {
      while (!stop) answered += LockedClientRequest(4, nullptr, "game");
    });
  }
  // Instances come and go until the senders have got well under way (threads start slowly
  // under Wine).
  for (int i = 0; i < 300 || (answered < 20 && i < 200000); ++i) {
    auto ctrl = std::make_unique<CVantoraOcxCtrl>();
    release(ctrl);
  }
  stop = true;
  for (std::thread& t : senders) t.join();
  EXPECT_GT(answered.load(), 0);
  EXPECT_EQ(static_cast<long>(kernel_.requests().size()), answered.load());
}

}  // namespace
}  // namespace vx
