// The passes over the browser windows: which windows the sweep closes, what a presentation
// changes, what a watcher pass reloads and resends, and how a failing platform call ends each.
#include "control/browser_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/manager_channel.h"
#include "control/method_table.h"
#include "doubles/fake_browsers.h"
#include "doubles/fake_threads.h"
#include "module_state/module_state.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

using Kind = test::FakeBrowsers::Kind;
using Call = test::FakeBrowsers::Call;

const std::string kClient = kClientWindowTitle;
const std::string kServer = kServerWindowTitle;

class BrowserWindowsTest : public test::ControlTest {
 protected:
  BrowserWindowsTest() {
    module_loaded_a_second_ago();
    ClearRoleTitle();
    ClearLastGameName();
  }
  ~BrowserWindowsTest() override {
    ClearRoleTitle();
    ClearLastGameName();
  }

  // Every pass undoes its COM initialisation and releases every object it was handed.
  void TearDown() override {
    ControlTest::TearDown();
    EXPECT_EQ(browsers_.live_objects(), 0);
    EXPECT_EQ(com_.initialized(), com_.uninitialized());
  }

  std::vector<test::FakeUi::Box> failures() const { return ui_.boxes(); }

  static Platform with_windows(test::FakeBrowsers* browsers, test::FakeThreads* threads) {
    Platform p = platform();
    p.browsers = browsers;
    p.threads = threads;
    return p;
  }

  test::FakeBrowsers browsers_;
  test::FakeThreads threads_;
  ScopedPlatform windows_{with_windows(&browsers_, &threads_)};
};

void ExpectFailureShown(const std::vector<test::FakeUi::Box>& boxes) {
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kBrowserFailureText);
  EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
  EXPECT_EQ(boxes[0].style, mb::kIconInformation);
  EXPECT_EQ(boxes[0].owner, 0u);
}

TEST(RoleTitles, AreTwentyBytesAndTheFillerSixHundred) {
  EXPECT_EQ(kServer.size(), kRoleTitleBytes);
  EXPECT_EQ(kClient.size(), kRoleTitleBytes);
  const std::string filler = TitleFiller();
  ASSERT_EQ(filler.size(), 600u);
  for (std::size_t i = 0; i < filler.size(); i += 2) ASSERT_EQ(filler.substr(i, 2), "　") << i;
}

// The windows that survive a sweep, whatever the order in which the shell lists them.
struct SweepCase {
  const char* name;
  std::string role;
  int flag;
  std::vector<std::string> titles;
  std::vector<int> kept;  // ids, 1-based in order of adding
};

class SweepTest : public BrowserWindowsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, ClosesTheOtherRoleAndEveryDuplicate) {
  const SweepCase& c = GetParam();
  StoreRoleTitle(c.role.c_str());
  for (const std::string& t : c.titles) browsers_.add(t);
  EXPECT_EQ(SweepRoleWindows(c.flag), 0);
  EXPECT_EQ(browsers_.ids(), c.kept);
  EXPECT_TRUE(failures().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SweepTest,
    ::testing::Values(
        SweepCase{"ClientFirst", kClient, 2, {kClient, kClient, kServer}, {1}},
        SweepCase{"ServerBetween", kClient, 2, {kClient, kServer, kClient}, {1}},
        SweepCase{"ServerFirst", kClient, 2, {kServer, kClient, kClient}, {2}},
        SweepCase{
            "ManyShifts", kClient, 2, {kServer, kServer, kClient, kServer, kClient, kClient}, {3}},
        SweepCase{"ServerRole", kServer, 1, {kClient, kServer, kServer, kClient}, {2}},
        SweepCase{
            "MoreTextAfterTheTitle", kClient, 2, {kClient + "  page", kClient, kServer + "x"}, {1}},
        SweepCase{"OtherPagesStay",
                  kClient,
                  2,
                  {"Halv游戏菜单", "", "about:blank", kClient.substr(0, 19) + "x", kClient},
                  {1, 2, 3, 4, 5}},
        SweepCase{"NoWindowOfTheRole", kClient, 2, {kServer, kServer}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserWindowsTest, SweepSkipsEntriesWithoutAnHtmlDocumentOrTitle) {
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kServer, Kind::kFolder);
  browsers_.add(kServer, Kind::kNoDocument);
  browsers_.add(kServer, Kind::kNotBrowser);
  browsers_.add(kServer, Kind::kNoTitle);
  browsers_.add(kClient);
  browsers_.add(kClient);
  SweepRoleWindows(2);
  EXPECT_EQ(browsers_.ids(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(failures().empty());
}

// A failing call ends the pass with the message; the windows met before it are closed as the
// sweep would have closed them.
struct FailureCase {
  const char* name;
  Call call;
  int window;                  // 0: every window
  std::vector<int> remaining;  // of client, server, server, client (client role)
};

class SweepFailureTest : public BrowserWindowsTest,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SweepFailureTest, EndsThePassWithTheMessage) {
  const FailureCase& c = GetParam();
  StoreRoleTitle(kClient.c_str());
  for (const std::string& t : {kClient, kServer, kServer, kClient}) browsers_.add(t);
  browsers_.fail(c.call, hr::kFail, c.window);
  SweepRoleWindows(2);
  EXPECT_EQ(browsers_.ids(), c.remaining);
  ExpectFailureShown(failures());
}

INSTANTIATE_TEST_SUITE_P(Calls, SweepFailureTest,
                         ::testing::Values(FailureCase{"Open", Call::kOpen, 0, {1, 2, 3, 4}},
                                           FailureCase{"Count", Call::kCount, 0, {1, 2, 3, 4}},
                                           FailureCase{"Item", Call::kItem, 3, {1, 3, 4}},
                                           FailureCase{"Document", Call::kDocument, 4, {1, 4}},
                                           FailureCase{"Title", Call::kTitle, 2, {1, 2, 3, 4}},
                                           FailureCase{"SecondClose", Call::kQuit, 3, {1, 3, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowserWindowsTest, NoInterfaceAnswersAreSkippedNotFailures) {
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kServer);
  browsers_.add(kClient);
  browsers_.fail(Call::kItem, hr::kNoInterface, 1);
  SweepRoleWindows(2);
  EXPECT_EQ(browsers_.ids(), (std::vector<int>{1, 2}));
  EXPECT_TRUE(failures().empty());
}

// Full screen by the run mode; the bars go and the window shows, in this order.
class PresentTest : public BrowserWindowsTest, public ::testing::WithParamInterface<int> {};

TEST_P(PresentTest, LengthensTheTitleHidesTheBarsAndSetsFullScreenByMode) {
  const int mode = GetParam();
  const std::string on = mode == 2 ? "on" : "off";
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kServer);
  int mine = browsers_.add(kClient + " menu");
  browsers_.add(kClient);
  EXPECT_EQ(PresentRoleWindow(mode), 0);
  const std::string id = std::to_string(mine);
  const std::string title = kClient + " menu" + TitleFiller();
  EXPECT_EQ(browsers_.log(),
            (std::vector<std::string>{"title " + id + " " + title, "status_bar " + id + " off",
                                      "tool_bar " + id + " off", "menu_bar " + id + " off",
                                      "visible " + id + " on", "full_screen " + id + " " + on}));
  EXPECT_EQ(browsers_.window(mine).full_screen, mode == 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, PresentTest, ::testing::Values(0, 1, 2, 3, -2));

TEST_F(BrowserWindowsTest, EveryPresentationAppendsTheFillerAgain) {
  StoreRoleTitle(kClient.c_str());
  int mine = browsers_.add(kClient);
  PresentRoleWindow(2);
  EXPECT_TRUE(browsers_.window(mine).full_screen);
  ctrl().KVCIO_EscF11KeyDown();
  EXPECT_EQ(browsers_.window(mine).title, kClient + TitleFiller() + TitleFiller());
  EXPECT_FALSE(browsers_.window(mine).full_screen);
}

TEST_F(BrowserWindowsTest, BeforeAnyRoleTheFirstWindowWithADocumentIsPresented) {
  browsers_.add("folder", Kind::kFolder);
  browsers_.add("", Kind::kNoDocument);
  int first = browsers_.add("any page");
  browsers_.add(kClient);
  PresentRoleWindow(0);
  EXPECT_EQ(browsers_.window(first).title, "any page" + std::string(TitleFiller()));
  EXPECT_EQ(browsers_.log().size(), 6u);
}

TEST_F(BrowserWindowsTest, NoMatchingWindowIsLeftAsItIs) {
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kServer);
  browsers_.add("Halv游戏菜单");
  PresentRoleWindow(2);
  EXPECT_TRUE(browsers_.log().empty());
  EXPECT_TRUE(failures().empty());
}

TEST_F(BrowserWindowsTest, AnswersOfTheTitleChangeAndSettingsAreNotUsed) {
  StoreRoleTitle(kClient.c_str());
  int mine = browsers_.add(kClient);
  for (Call c : {Call::kSetTitle, Call::kStatusBar, Call::kMenuBar}) browsers_.fail(c, hr::kFail);
  PresentRoleWindow(2);
  EXPECT_EQ(browsers_.log(),
            (std::vector<std::string>{"tool_bar 1 off", "visible 1 on", "full_screen 1 on"}));
  EXPECT_EQ(browsers_.window(mine).title, kClient);
  EXPECT_TRUE(failures().empty());
}

TEST_F(BrowserWindowsTest, PresentationEndsAtAFailingTitleRead) {
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kClient);
  browsers_.fail(Call::kTitle, hr::kFail);
  PresentRoleWindow(2);
  EXPECT_TRUE(browsers_.log().empty());
  ExpectFailureShown(failures());
}

// The window a sweep leaves open is presented without a second walk of the collection; where
// the sweep did not run to its end, or the held window's title no longer reads as this role's,
// the presentation walks as it would alone.
TEST_F(BrowserWindowsTest, ASweptWindowIsPresentedWithoutASecondWalk) {
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kServer);
  const int mine = browsers_.add(kClient + " menu");
  browsers_.add(kClient);
  {
    RoleWindow kept;
    SweepRoleWindows(2, &kept);
    EXPECT_TRUE(kept.held());
    browsers_.clear_log();
    PresentRoleWindow(2, &kept);
    EXPECT_FALSE(kept.held());
  }
  EXPECT_EQ(browsers_.opened(), 1);
  EXPECT_EQ(browsers_.ids(), std::vector<int>{mine});
  const std::string id = std::to_string(mine);
  EXPECT_EQ(browsers_.log(),
            (std::vector<std::string>{"title " + id + " " + kClient + " menu" + TitleFiller(),
                                      "status_bar " + id + " off", "tool_bar " + id + " off",
                                      "menu_bar " + id + " off", "visible " + id + " on",
                                      "full_screen " + id + " on"}));
  EXPECT_TRUE(failures().empty());

  struct Case {
    const char* name;
    Call call;  // fails on the window of this role once the sweep is done, or before it
    bool before_the_sweep;
    bool held;
  } cases[] = {
      {"the held title cannot be read", Call::kTitle, false, true},
      {"the sweep broke off", Call::kItem, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeBrowsers browsers;
    ScopedPlatform ports{with_windows(&browsers, &threads_)};
    test::FakeUi ui;
    ScopedPlatform quiet{[&] {
      Platform p = platform();
      p.ui = &ui;
      return p;
    }()};
    const int window = browsers.add(kClient);
    if (c.before_the_sweep) browsers.fail(c.call, hr::kFail, window);
    RoleWindow kept;
    SweepRoleWindows(2, &kept);
    EXPECT_EQ(kept.held(), c.held);
    if (!c.before_the_sweep) browsers.fail(c.call, hr::kFail, window);
    PresentRoleWindow(0, &kept);
    // The walk of the presentation met the failure as a presentation alone would.
    EXPECT_EQ(browsers.opened(), 2);
    EXPECT_TRUE(browsers.log().empty());
    EXPECT_EQ(ui.boxes().size(), c.before_the_sweep ? 2u : 1u);
    EXPECT_EQ(browsers.live_objects(), 0);
  }
}

// The held window may load another page between the sweep and the presentation (a watcher's
// reload, a click in it): the presentation goes by the page it shows then, as a walk would.
TEST_F(BrowserWindowsTest, AHeldWindowIsPresentedByThePageItShowsNow) {
  StoreRoleTitle(kClient.c_str());
  struct Case {
    const char* name;
    std::string page;       // the title of the page the held window loads
    bool second_window;     // a window of this role opened after the sweep
    std::string presented;  // the title given, "" when no window is changed
  } cases[] = {
      {"the role's page again", kClient + " again", false, kClient + " again" + TitleFiller()},
      {"another page", "about:blank", false, ""},
      {"another page, a new window of the role", "about:blank", true, kClient + TitleFiller()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeBrowsers browsers;
    ScopedPlatform ports{with_windows(&browsers, &threads_)};
    const int held = browsers.add(kClient);
    RoleWindow kept;
    SweepRoleWindows(2, &kept);
    ASSERT_TRUE(kept.held());
    browsers.navigate(held, c.page);
    const int later = c.second_window ? browsers.add(kClient) : 0;
    PresentRoleWindow(2, &kept);
    std::vector<std::string> expected;
    if (!c.presented.empty()) {
      const std::string id = std::to_string(c.second_window ? later : held);
      expected = {"title " + id + " " + c.presented, "status_bar " + id + " off",
                  "tool_bar " + id + " off",         "menu_bar " + id + " off",
                  "visible " + id + " on",           "full_screen " + id + " on"};
    }
    EXPECT_EQ(browsers.log(), expected);
    EXPECT_EQ(browsers.live_objects(), 0);
  }
  EXPECT_TRUE(failures().empty());
}

TEST_F(BrowserWindowsTest, WindowMethodsThroughTheTable) {
  StoreRoleTitle(kClient.c_str());
  int mine = browsers_.add(kClient);
  browsers_.fail(Call::kSetTitle, hr::kFail);  // the title stays short for the comparison
  MethodArg none[1];
  MethodResult r = FindMethodById(10)->body(ctrl(), none);
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(browsers_.log().back(), "full_screen " + std::to_string(mine) + " off");
  browsers_.clear_log();
  FindMethodById(14)->body(ctrl(), none);
  EXPECT_TRUE(browsers_.log().empty());
  EXPECT_EQ(browsers_.opened(), 1);
}

// The watcher: the first window of the role is reloaded; a pending game goes to the client
// manager again, 1000 ms later, on the watcher's own thread.
class WatcherTest : public BrowserWindowsTest {
 protected:
  WatcherTest() {
    kernel_.start_manager(kClientChannel.mapping, kClientChannel.request_event,
                          kClientChannel.answer_event, [](const test::SeenRequest&) {
                            return test::FakeKernel::Answer{0, true};
                          });
  }
};

TEST_F(WatcherTest, ReloadsTheFirstWindowOfTheRoleAndResendsThePendingGame) {
  StoreRoleTitle(kClient.c_str());
  StoreLastGameName("魔兽世界");
  browsers_.add(kServer);
  int mine = browsers_.add(kClient + "x");
  browsers_.add(kClient);
  EXPECT_EQ(StartWatcherThread(), 1);
  EXPECT_TRUE(browsers_.log().empty());  // nothing on the caller's thread
  EXPECT_EQ(clock_.slept(), 0u);
  EXPECT_EQ(threads_.run_pending(), 1);
  EXPECT_EQ(browsers_.log(), (std::vector<std::string>{"refresh " + std::to_string(mine)}));
  EXPECT_EQ(clock_.slept(), 1000u);
  auto requests = kernel_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].command, 4);
  EXPECT_EQ(requests[0].param, "");
  EXPECT_EQ(requests[0].text, "魔兽世界");
  EXPECT_EQ(LoadLastGameName().view(), "魔兽世界");
  EXPECT_TRUE(failures().empty());
}

TEST_F(WatcherTest, WithoutAPendingGameOnlyReloads) {
  StoreRoleTitle(kClient.c_str());
  browsers_.add(kClient);
  WatcherPass();
  EXPECT_EQ(browsers_.log(), (std::vector<std::string>{"refresh 1"}));
  EXPECT_EQ(clock_.slept(), 0u);
  EXPECT_TRUE(kernel_.requests().empty());
}

TEST_F(WatcherTest, NoMatchingWindowReloadsAndSendsNothing) {
  StoreRoleTitle(kClient.c_str());
  StoreLastGameName("game");
  browsers_.add(kServer);
  browsers_.add("folder", Kind::kFolder);
  WatcherPass();
  EXPECT_TRUE(browsers_.log().empty());
  EXPECT_TRUE(kernel_.requests().empty());
}

TEST_F(WatcherTest, AFailedReloadEndsThePassWithoutSending) {
  StoreRoleTitle(kClient.c_str());
  StoreLastGameName("game");
  browsers_.add(kClient);
  browsers_.fail(Call::kRefresh, hr::kFail);
  WatcherPass();
  ExpectFailureShown(failures());
  EXPECT_TRUE(kernel_.requests().empty());
}

// A clock whose sleep lets the page thread's click happen meanwhile.
class ClickingClock final : public ClockPort {
 public:
  explicit ClickingClock(ClockPort& base) : base_(base) {}
  std::uint32_t tick() override { return base_.tick(); }
  void sleep(std::uint32_t ms) override {
    base_.sleep(ms);
    ClearLastGameName();  // a left-view click during the wait
  }
  std::uint64_t system_file_time() override { return base_.system_file_time(); }

 private:
  ClockPort& base_;
};

TEST_F(WatcherTest, AGameClearedDuringTheWaitIsNotResent) {
  StoreRoleTitle(kClient.c_str());
  StoreLastGameName("game");
  browsers_.add(kClient);
  ClickingClock clicking(clock_);
  Platform p = platform();
  p.clock = &clicking;
  ScopedPlatform during(p);
  WatcherPass();
  EXPECT_EQ(browsers_.log().size(), 1u);
  EXPECT_TRUE(kernel_.requests().empty());
}

TEST_F(WatcherTest, AThreadThatCannotStartIsReported) {
  threads_.set_mode(test::FakeThreads::Mode::kFail);
  browsers_.add(kClient);
  EXPECT_EQ(StartWatcherThread(), 0);
  EXPECT_TRUE(browsers_.log().empty());
}

}  // namespace
}  // namespace vx
