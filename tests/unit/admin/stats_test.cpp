// `VantoraAdmin stats` against a scripted statistics server: the table in the popularity sort's
// order with the answer's time, and the failures that give status 1 with their advice.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "admin/stats_command.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_registry.h"
#include "doubles/fake_udp.h"
#include "platform/platform.h"
#include "stats/stat_packet.h"
#include "unit/stats/stat_fixture.h"

namespace vx::admin {
namespace {

using test::FakeUdp;

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";

class AdminStats : public ::testing::Test {
 protected:
  AdminStats() { registry_.set_string(kQel, "ServerIp", "10.0.0.5"); }
  void TearDown() override {
    EXPECT_EQ(udp_.open_sockets(), 0) << "a socket was left open";
    EXPECT_EQ(udp_.starts(), 0) << "the socket library was left started";
  }
  // Every query is answered `delay` ms later with `records`, from the address it went to.
  static void answer(FakeUdp& udp, test::Records records, std::uint32_t delay) {
    udp.set_server([records, delay](const FakeUdp::Sent& s) {
      return std::vector<FakeUdp::Incoming>{
          {test::reply(test::get32(s.bytes, 12), records), s.to, delay}};
    });
  }
  void answer(test::Records records, std::uint32_t delay) { answer(udp_, records, delay); }
  static std::size_t queries_sent(const FakeUdp& udp) {
    std::size_t n = 0;
    for (const auto& s : udp.sent()) n += s.bytes.size() == kStatQuerySize;
    return n;
  }
  std::size_t queries_sent() const { return queries_sent(udp_); }

  test::FakeClock clock_;
  FakeUdp udp_{&clock_};
  test::FakeRegistry registry_;
  ScopedPlatform ports_{Platform{.registry = &registry_, .clock = &clock_, .udp = &udp_}};
};

TEST_F(AdminStats, ListsTheTableInThePopularityOrderWithTheAnswersTime) {
  // Equal counts come out as the menu's sort gives them (Alpha 5, Beta 5: Beta first), not in
  // name order; names no star list can carry are set apart. 扫雷 in GBK.
  answer(
      {{"Beta", 5}, {"Alpha", 5}, {"Gamma", 7}, {"\xC9\xA8\xC0\xD7", 9}, {"Star*Wars", 7}, {"", 3}},
      37);
  const StatsAnswer a = AskStatistics();
  ASSERT_EQ(a.result, 0);
  EXPECT_EQ(StatsExitStatus(a), 0);
  EXPECT_EQ(a.server, "10.0.0.5");
  EXPECT_EQ(a.ms, 37u);
  EXPECT_EQ(queries_sent(), 1u);
  EXPECT_EQ(udp_.sent()[0].to, (Ipv4Address{0x0A000005, 5321}));
  const std::vector<GameCount> games = {
      {"\xC9\xA8\xC0\xD7", 9}, {"Gamma", 7}, {"Beta", 5}, {"Alpha", 5}};
  EXPECT_EQ(a.games, games);
  const std::vector<GameCount> unlisted = {{"", 3}, {"Star*Wars", 7}};
  EXPECT_EQ(a.unlisted, unlisted);

  const std::string console = StatsConsole(a);
  EXPECT_NE(console.find("10.0.0.5:5321 \xD4\xDA 37 \xBA\xC1\xC3\xEB"), std::string::npos)
      << console;  // "在 37 毫秒"
  const std::size_t first = console.find("       9  \xC9\xA8\xC0\xD7\n");
  const std::size_t gamma = console.find("       7  Gamma\n");
  const std::size_t beta = console.find("       5  Beta\n");
  const std::size_t alpha = console.find("       5  Alpha\n");
  ASSERT_NE(alpha, std::string::npos) << console;
  EXPECT_TRUE(first < gamma && gamma < beta && beta < alpha) << console;
  EXPECT_NE(console.find("\"Star*Wars\""), std::string::npos) << console;

  const std::string json = StatsJson(a);
  EXPECT_NE(json.find("\"status\":0"), std::string::npos) << json;
  EXPECT_NE(
      json.find("\"answered\":true,\"ms\":37,\"table_size\":6,\"listed\":false,\"games\":[{"
                "\"name\":\"\xE6\x89\xAB\xE9\x9B\xB7\","
                "\"count\":9},{\"name\":\"Gamma\",\"count\":7},{\"name\":\"Beta\",\"count\":5},"
                "{\"name\":\"Alpha\",\"count\":5}],\"unlisted\":[{\"name\":\"\",\"count\":3},"
                "{\"name\":\"Star*Wars\",\"count\":7}]"),
      std::string::npos)
      << json;
}

// Among equal counts the sort's choice depends on every name of the list, so a menu's order is
// the order of its own list: the games named are sorted as a page's list of them is, a game the
// server does not know counting 0. The café's table (Warcraft III 4, 传奇 3, 扫雷 3, 写字板 2)
// puts 扫雷 before 传奇; a list that also holds 记事本 (0) puts 传奇 first.
TEST_F(AdminStats, NamedGamesAreOrderedAsAMenuListingThemIs) {
  const std::string legend = "\xB4\xAB\xC6\xE6", mine = "\xC9\xA8\xC0\xD7",
                    pad = "\xD0\xB4\xD7\xD6\xB0\xE5", notes = "\xBC\xC7\xCA\xC2\xB1\xBE";
  answer({{"Warcraft III", 4}, {legend, 3}, {mine, 3}, {pad, 2}}, 5);
  const StatsAnswer table = AskStatistics();
  const std::vector<GameCount> by_table = {{"Warcraft III", 4}, {mine, 3}, {legend, 3}, {pad, 2}};
  EXPECT_EQ(table.games, by_table);

  const StatsAnswer listed = AskStatistics({mine, notes, pad, "Warcraft III", legend, mine, "A*B"});
  ASSERT_EQ(listed.result, 0);
  const std::vector<GameCount> by_list = {
      {"Warcraft III", 4}, {legend, 3}, {mine, 3}, {pad, 2}, {notes, 0}};
  EXPECT_EQ(listed.games, by_list);
  const std::vector<GameCount> unlisted = {{"A*B", 0}};
  EXPECT_EQ(listed.unlisted, unlisted) << "a name no star list can carry is set apart";
  EXPECT_NE(StatsConsole(listed).find("       0  " + notes + "\n"), std::string::npos);
}

TEST_F(AdminStats, AnEmptyTableIsAnAnswer) {
  answer({}, 0);
  const StatsAnswer a = AskStatistics();
  EXPECT_EQ(a.result, 0);
  EXPECT_TRUE(a.games.empty());
  EXPECT_EQ(StatsExitStatus(a), 0);
  EXPECT_NE(StatsJson(a).find("\"games\":[],\"unlisted\":[]"), std::string::npos);
}

TEST_F(AdminStats, NoUsableAnswerIsStatusOneWithItsAdvice) {
  using Script = std::function<void(FakeUdp&, test::FakeRegistry&)>;
  struct Case {
    const char* what;
    Script script;
    long result;
    std::size_t queries;
    const char* text;    // in the console line (GBK)
    const char* advice;  // in the advice (GBK)
  } cases[] = {
      {"silent: the query and its repeat",
       [](FakeUdp& u, test::FakeRegistry&) {
         u.set_server([](const FakeUdp::Sent&) { return std::vector<FakeUdp::Incoming>{}; });
       },
       STAT_E_TIMEOUT, 2, "\xC1\xBD\xB4\xCE\xD1\xAF\xCE\xCA" /* 两次询问 */, kStatisticsAdvice},
      {"too late for both waits",
       [](FakeUdp& u, test::FakeRegistry&) {
         answer(u, {{"Alpha", 1}}, 1500);
       },
       STAT_E_SERIAL, 2, "\xC1\xED\xD2\xBB\xB4\xCE" /* 另一次 */, kStatisticsAdvice},
      {"a damaged answer: no repeat",
       [](FakeUdp& u, test::FakeRegistry&) {
         u.set_server([](const FakeUdp::Sent& s) {
           auto d = test::reply(test::get32(s.bytes, 12), {{"Alpha", 1}});
           d[16] ^= 0x80;
           return std::vector<FakeUdp::Incoming>{{d, s.to, 0}};
         });
       },
       STAT_E_CHECK, 1, "\xCE\xDE\xD0\xA7" /* 无效 */, kStatisticsAdvice},
      {"no server address: nothing sent",
       [](FakeUdp&, test::FakeRegistry& r) { r.remove_value(kQel, "ServerIp"); }, -1, 0,
       "HKLM\\SOFTWARE\\Halvik\\Qel\\ServerIp", "ServerIp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeUdp udp(&clock_);
    test::FakeRegistry registry;
    registry.set_string(kQel, "ServerIp", "10.0.0.5");
    c.script(udp, registry);
    ScopedPlatform ports{Platform{.registry = &registry, .clock = &clock_, .udp = &udp}};
    const StatsAnswer a = AskStatistics();
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(queries_sent(udp), c.queries);
    EXPECT_EQ(StatsExitStatus(a), 1);
    const std::string console = StatsConsole(a);
    EXPECT_NE(console.find(c.text), std::string::npos) << console;
    EXPECT_NE(console.find(c.advice), std::string::npos) << console;
    EXPECT_EQ(console.find("Alpha"), std::string::npos) << "no table without an answer";
    const std::string json = StatsJson(a);
    EXPECT_NE(json.find("\"status\":1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"answered\":false"), std::string::npos) << json;
    EXPECT_EQ(json.find("\"games\""), std::string::npos) << json;
    EXPECT_EQ(udp.open_sockets(), 0);
    EXPECT_EQ(udp.starts(), 0);
  }
}

}  // namespace
}  // namespace vx::admin
