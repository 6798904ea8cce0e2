// Watcher passes on threads of their own while the page thread clicks games, clears the
// pending name and presents its window: every resent name is whole, every pass reloads the
// window once, and every pass leaves its apartment and objects as it found them.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "channel/channel_requests.h"
#include "channel/manager_channel.h"
#include "config/menu_clicks.h"
#include "control/browser_windows.h"
#include "doubles/fake_browsers.h"
#include "doubles/joining_threads.h"
#include "module_state/module_state.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

class WindowsConcurrentTest : public test::ControlTest {
 protected:
  static Platform with(test::FakeBrowsers* b, test::JoiningThreads* t) {
    Platform p = platform();
    p.browsers = b;
    p.threads = t;
    return p;
  }

  test::FakeBrowsers browsers_;
  test::JoiningThreads threads_;
  ScopedPlatform windows_{with(&browsers_, &threads_)};
};

TEST_F(WindowsConcurrentTest, WatcherPassesAlongsidePageClicksAndBufferWrites) {
  const std::string long_name(259, 'a');
  const std::string short_name = "魔兽世界";
  start_managers(0);
  module_loaded_a_second_ago();
  StoreRoleTitle(kClientWindowTitle);
  browsers_.add(kServerWindowTitle);
  const int mine = browsers_.add(kClientWindowTitle);

  // Three companions call back from threads of their own.
  constexpr int kCallers = 3, kCallsEach = 20;
  std::atomic<int> started{0};
  std::vector<std::thread> companions;
  for (int c = 0; c < kCallers; ++c) {
    companions.emplace_back([&] {
      for (int i = 0; i < kCallsEach; ++i) started += StartWatcherThread();
    });
  }
  // The page thread: list clicks (the name stored, then client command 4 under the lock),
  // left-view clicks that clear it, and presentations of its window.
  for (int i = 0; i < 100; ++i) {
    StoreLastGameName(i % 2 ? long_name.c_str() : short_name.c_str());
    LockedClientRequest(4, nullptr, i % 2 ? long_name.c_str() : short_name.c_str());
    if (i % 5 == 0) config::KVCIO_LeftViewClick("RPG");
    if (i % 7 == 0) PresentRoleWindow(0);
    if (i % 11 == 0) StoreRoleTitle(kClientWindowTitle);
  }
  for (std::thread& t : companions) t.join();
  threads_.join_all();

  EXPECT_EQ(started.load(), kCallers * kCallsEach);
  int refreshes = 0;
  for (const std::string& line : browsers_.log())
    if (line == "refresh " + std::to_string(mine)) ++refreshes;
  EXPECT_EQ(refreshes, kCallers * kCallsEach);
  for (const test::SeenRequest& r : kernel_.requests()) {
    if (r.command != 4) continue;
    ASSERT_TRUE(r.text == long_name || r.text == short_name) << r.text.size();
  }
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(browsers_.live_objects(), 0);
  ClearLastGameName();
  ClearRoleTitle();
}

}  // namespace
}  // namespace vx
