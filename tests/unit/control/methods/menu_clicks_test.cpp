// The left-view and list-item methods: their requests, the debounce in front of them, the
// pending game name they clear or set, and the client list click's report to the statistics
// server.
#include <gtest/gtest.h>

#include <string>

#include "channel/manager_channel.h"
#include "control/VantoraOcxCtrl.h"
#include "control/method_table.h"
#include "doubles/fake_udp.h"
#include "module_state/module_state.h"
#include "platform/bytes.h"
#include "platform/errors.h"
#include "stats/game_stat.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

// Both managers answer every request with 7; the module loaded a while ago.
class MenuClicksTest : public test::ControlTest {
 protected:
  void SetUp() override {
    start_managers(7);
    module_loaded_a_second_ago();
  }

  MethodResult call(long id, const std::string& a, const std::string& b = {}, long n = 0,
                    bool flag = false) {
    MethodArg args[2];
    args[0].text = a;
    args[1].text = b;
    args[1].number = n;
    args[1].flag = flag;
    return FindMethodById(id)->body(ctrl(), args);
  }
};

TEST_F(MenuClicksTest, EachMethodSendsItsCommandAndClearsThePendingGameName) {
  struct Case {
    const char* name;
    long id;
    std::string a, b;
    bool flag;
    short command;
    std::string param, text;
    long result;
  } cases[] = {
      {"client view", 1, "角色扮演", "", false, 2, "", "角色扮演", 0},
      {"server view", 5, "删除", "RPG\\淺", false, 18, "删除", "RPG\\淺", 7},
      {"server default item", 7, "传奇", "", true, 20, "关联程序", "传奇", 0},
      {"server other item", 7, "记事本", "", false, 20, "", "记事本", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreLastGameName("魔兽世界");
    std::size_t before = kernel_.requests().size();
    MethodResult r = call(c.id, c.a, c.b, 0, c.flag);
    EXPECT_EQ(r.number, c.result);
    EXPECT_TRUE(LoadLastGameName().empty());
    auto seen = kernel_.requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().command, c.command);
    EXPECT_EQ(seen.back().param, c.param);
    EXPECT_EQ(seen.back().text, c.text);
    clock_.advance(500);
  }
}

TEST_F(MenuClicksTest, ADroppedClickSendsNothingAnswersZeroAndStillClearsTheName) {
  ctrl().KVSIO_ListItemClick("first", false);
  clock_.advance(499);
  StoreLastGameName("pending");
  EXPECT_EQ(ctrl().KVCIO_LeftViewClick("view"), 0);
  EXPECT_TRUE(LoadLastGameName().empty());
  StoreLastGameName("pending");
  EXPECT_EQ(ctrl().KVSIO_LeftViewClick("op", "view"), 0);
  EXPECT_TRUE(LoadLastGameName().empty());
  ASSERT_EQ(kernel_.requests().size(), 1u);
  EXPECT_EQ(kernel_.requests()[0].text, "first");
  // 500 ms after the one that went, the next goes and its answer comes back.
  clock_.advance(1);
  EXPECT_EQ(ctrl().KVSIO_LeftViewClick("op", "view"), 7);
  EXPECT_EQ(kernel_.requests().size(), 2u);
}

TEST_F(MenuClicksTest, TheServerViewClickAnswersWhatTheChannelGives) {
  kernel_.stop_manager(kServerChannel.mapping);
  // No manager: the failure value of the channel, the system's error of the open.
  EXPECT_EQ(ctrl().KVSIO_LeftViewClick("op", "view"), err::kFileNotFound);
  EXPECT_TRUE(kernel_.requests().empty());
}

// The client list click, with the statistics socket open towards a server that never answers:
// every datagram the control sends is recorded.
class ClientListClickTest : public MenuClicksTest {
 protected:
  void SetUp() override {
    MenuClicksTest::SetUp();
    ASSERT_EQ(CGameStat::Instance().Init("10.0.0.5", 5321), 1);
  }
  void TearDown() override {
    CGameStat::Instance().Free();
    MenuClicksTest::TearDown();
  }
  static Platform with_udp(test::FakeUdp* udp) {
    Platform p = platform();  // the fixture's doubles
    p.udp = udp;
    return p;
  }
  // The game names of the click reports sent, each checked to count one click.
  std::vector<std::string> reported() const {
    std::vector<std::string> names;
    for (const test::FakeUdp::Sent& s : udp_.sent()) {
      EXPECT_EQ(s.bytes.size(), 88u);
      EXPECT_EQ(s.to, (Ipv4Address{0x0A000005, 5321}));
      if (s.bytes.size() != 88u) continue;
      const char* p = reinterpret_cast<const char*>(s.bytes.data());
      EXPECT_EQ(load_le16(p + 6), 0x0100u) << "a click report";
      EXPECT_EQ(load_le32(p + 20), 1u) << "one click";
      names.emplace_back(p + 24);
    }
    return names;
  }

  test::FakeUdp udp_;
  ScopedPlatform udp_port_{with_udp(&udp_)};
};

TEST_F(ClientListClickTest, CommandFourWithTheCategoryWordTheNameKeptAndOneReport) {
  struct Case {
    long type;
    const char* word;
  } cases[] = {{1, "关联程序"}, {2, "其它工具"}, {3, ""}, {0, ""}, {-1, ""}};
  std::vector<std::string> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string name = "魔兽世界 " + std::to_string(c.type);
    names.push_back(name);
    std::size_t before = kernel_.requests().size();
    MethodResult r = call(3, name, {}, c.type);
    EXPECT_EQ(r.number, 0);
    EXPECT_EQ(LoadLastGameName().view(), name);
    auto seen = kernel_.requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().command, 4);
    EXPECT_EQ(seen.back().param, c.word);
    EXPECT_EQ(seen.back().text, name);
    clock_.advance(500);
  }
  EXPECT_EQ(reported(), names);
}

TEST_F(ClientListClickTest, ASecondClickWithin500msIsDroppedButItsNameIsKept) {
  ctrl().KVCIO_ListItemClick("传奇", 1);
  clock_.advance(499);
  ctrl().KVCIO_ListItemClick("魔兽世界", 2);
  EXPECT_EQ(LoadLastGameName().view(), "魔兽世界");
  ASSERT_EQ(kernel_.requests().size(), 1u);
  EXPECT_EQ(kernel_.requests()[0].text, "传奇");
  EXPECT_EQ(reported(), (std::vector<std::string>{"传奇"}));
  // Any other debounced click in that time suppresses it as well.
  clock_.advance(500);
  ctrl().KVSIO_ListItemClick("记事本", false);
  clock_.advance(100);
  ctrl().KVCIO_ListItemClick("星际争霸", 1);
  EXPECT_EQ(kernel_.requests().size(), 2u);
  EXPECT_EQ(reported(), (std::vector<std::string>{"传奇"}));
}

TEST_F(ClientListClickTest, TheReportFollowsTheRequestWhateverTheManagerAnswers) {
  kernel_.stop_manager(kClientChannel.mapping);
  ctrl().KVCIO_ListItemClick("传奇", 1);
  EXPECT_TRUE(kernel_.requests().empty());
  EXPECT_EQ(reported(), (std::vector<std::string>{"传奇"}));
}

TEST_F(ClientListClickTest, NoReportWhileTheStatisticsSocketIsClosed) {
  CGameStat::Instance().Free();
  ctrl().KVCIO_ListItemClick("传奇", 1);
  ASSERT_EQ(kernel_.requests().size(), 1u);
  EXPECT_EQ(kernel_.requests()[0].command, 4);
  EXPECT_TRUE(udp_.sent().empty());
}

TEST_F(ClientListClickTest, TheAdministratorsListClickNeverReportsNorKeepsTheName) {
  for (bool flag : {true, false}) {
    StoreLastGameName("pending");
    ctrl().KVSIO_ListItemClick("传奇", flag);
    EXPECT_TRUE(LoadLastGameName().empty());
    clock_.advance(500);
  }
  EXPECT_EQ(kernel_.requests().size(), 2u);
  EXPECT_TRUE(udp_.sent().empty());
}

}  // namespace
}  // namespace vx
