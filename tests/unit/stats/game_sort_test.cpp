// The popularity sort: star list items, the ordering rule with its tie-break (checked against
// the selection rule run as written, on thousands of random lists), and the script method.
#include "stats/game_sort.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "control/VantoraOcxCtrl.h"
#include "control/method_table.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_com.h"
#include "doubles/fake_threads.h"
#include "doubles/fake_udp.h"
#include "platform/platform.h"
#include "stats/game_stat.h"
#include "unit/stats/sort_as_written.h"
#include "unit/stats/stat_fixture.h"

namespace vx {
namespace {

GameCounts counts_of(std::map<std::string, std::uint32_t> m) {
  return GameCounts(std::make_shared<const GameCountMap>(m.begin(), m.end()));
}

using test::sort_as_written;

TEST(GameSort, StarItemsAreTheTextsBeforeEachStar) {
  struct Case {
    const char* list;
    long index;
    const char* item;
  } cases[] = {
      {"Alpha*Beta*Gamma*", 0, "Alpha"},
      {"Alpha*Beta*Gamma*", 2, "Gamma"},
      {"Alpha*Beta*Gamma*", 3, ""},
      {"Alpha*Beta", 1, ""},
      {"Alpha*Beta", 0, "Alpha"},
      {"Alpha**Beta*", 1, ""},
      {"Alpha**Beta*", 2, "Beta"},
      {"*Alpha*", 0, ""},
      {"*Alpha*", 1, "Alpha"},
      {"NoStar", 0, ""},
      {"", 0, ""},
      {"Alpha*", -1, ""},
      {"\x9C\x5C*\xB0\xA1*", 1, "\xB0\xA1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetStarItem(c.list, c.index), c.item) << c.list << " #" << c.index;
}

TEST(GameSort, NamesComeOutByCountDescendingWithTheRulesTieBreak) {
  struct Case {
    const char* list;
    std::map<std::string, std::uint32_t> counts;
    const char* sorted;
  } cases[] = {
      {"Alpha*Beta*Gamma*", {{"Alpha", 3}, {"Beta", 10}, {"Gamma", 7}}, "Beta*Gamma*Alpha*"},
      {"Delta*Alpha*Gamma*Beta*", {}, "Beta*Delta*Gamma*Alpha*"},
      {"Alpha*Beta*Gamma*", {{"Alpha", 5}, {"Beta", 5}, {"Gamma", 7}}, "Gamma*Beta*Alpha*"},
      {"Alpha*Beta*Gamma*", {{"Alpha", 5}, {"Beta", 2}, {"Gamma", 5}}, "Alpha*Gamma*Beta*"},
      {"A*B*C*D*", {}, "B*C*D*A*"},
      // Tied names below the first lower-count name rotate; those above it keep name order.
      {"A*B*C*D*E*", {{"A", 5}, {"B", 5}, {"C", 1}, {"D", 5}, {"E", 5}}, "B*A*D*E*C*"},
      {"A*B*C*D*", {{"B", 5}, {"C", 5}, {"D", 5}}, "B*C*D*A*"},
      {"A*B*C*", {{"A", 1}, {"B", 1}, {"C", 2}}, "C*B*A*"},
      // Counts are unsigned: the largest 32-bit count comes first.
      {"A*B*", {{"A", 0x7FFFFFFF}, {"B", 0xFFFFFFFF}}, "B*A*"},
      // Bytes compare as unsigned values: name order Z, a, then the GBK name (signed bytes
      // would put it first and give a*Z*...).
      {"\xB0\xA1*Z*a*", {}, "a*\xB0\xA1*Z*"},
      {"Alpha*Beta", {}, "Alpha*"},
      {"Alpha**Beta*", {}, "Alpha*"},
      {"Alpha*Alpha*Beta*", {{"Alpha", 1}}, "Alpha*Beta*"},
      {"Alpha*", {}, "Alpha*"},
      {"", {}, ""},
      {"NoStar", {}, ""},
      {"alpha*Alpha*", {{"alpha", 1}}, "alpha*Alpha*"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortByPopularity(c.list, counts_of(c.counts)), c.sorted) << c.list;
    EXPECT_EQ(sort_as_written(c.list, counts_of(c.counts)), c.sorted) << c.list;
  }
  EXPECT_EQ(SortByPopularity("B*A*", GameCounts()), "B*A*");  // not ready: all counts 0
}

TEST(GameSort, AgreesWithTheSelectionRuleOnRandomLists) {
  std::mt19937 random(20240611);
  // Short names from a small alphabet give many duplicates and ties; the GBK characters
  // include trail bytes equal to '\', '@', '[' and '|'. Some names share their first 8, 16, 20
  // or 70 bytes or end within them, and a NUL byte may stand inside a name. Rare counts differ
  // from the common small ones only in their higher bytes, or share their low byte with them.
  const std::vector<std::string> pieces = {
      "A",        "B",        "a",        "b", "\x9C\x5C", "\xB0\xA1",          "\x81\x40",
      "\xFE\x5B", "\xD3\xCE", "\x88\x7C", "0", " ",        std::string(1, '\0')};
  const std::vector<std::string> prefixes = {"",
                                             "",
                                             "Prefix08",
                                             "Prefix0",
                                             "\xB0\xA1\xB0\xA1\xB0\xA1\xB0",
                                             "Sixteen_bytes_16",
                                             "Twenty_shared_bytes_",
                                             std::string(70, 'L')};
  const std::vector<std::uint32_t> values = {
      0,     1,          2,          3,          256,        257,       65535,
      65536, 0x01000000, 0x00FF00FF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n)(random);
  };
  for (int round = 0; round < 4000; ++round) {
    const std::size_t names = round % 50 == 0 ? pick(800) : pick(40);  // now and then, many
    const int tie_width = 1 + static_cast<int>(pick(6));  // few distinct counts: many ties
    // A name is a prefix followed by a few pieces; a prefix may stand alone.
    auto make_name = [&] {
      std::string name = prefixes[pick(prefixes.size() - 1)];
      for (std::size_t k = 0, len = pick(2) + (name.empty() ? 1 : 0); k < len; ++k)
        name += pieces[pick(pieces.size() - 1)];
      return name;
    };
    auto make_count = [&] {
      return pick(10) == 0 ? values[pick(values.size() - 1)]
                           : static_cast<std::uint32_t>(pick(tie_width - 1));
    };
    std::string list;
    std::map<std::string, std::uint32_t> counts;
    for (std::size_t i = 0; i < names; ++i) {
      std::string name = make_name();
      list += name + "*";
      if (pick(10) == 0) continue;  // not in the statistics table
      counts.emplace(name, make_count());
    }
    // Every other round the table is the café's whole one, the list one category of it: the
    // table also holds names the list lacks, among and around the list's own, from a few to
    // several times as many as the list has.
    if (round % 2) {
      for (std::size_t i = 0, extra = pick(8 * names + 60); i < extra; ++i) {
        std::string name = make_name() + (pick(2) == 0 ? "" : make_name());
        counts.emplace(name, make_count());
      }
    }
    if (pick(20) == 0) list += "Tail";         // text after the last star
    if (pick(20) == 0) list.insert(0, "X**");  // an empty item ends the list early
    const GameCounts table = counts_of(counts);
    ASSERT_EQ(SortByPopularity(list, table), sort_as_written(list, table)) << "list: " << list;
  }
}

// --- the script method -----------------------------------------------------------------------

class GameSortClickTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CGameStat::Instance().Free();
    threads_.run_pending();
    clock_.advance(5000);  // past the instance's release delay
  }
  test::FakeClock clock_;
  test::FakeCom com_;
  test::FakeUdp udp_{&clock_};
  test::FakeThreads threads_;
  ScopedPlatform ports_{
      Platform{.clock = &clock_, .threads = &threads_, .com = &com_, .udp = &udp_}};
};

TEST_F(GameSortClickTest, TheMethodSortsByTheFetchedCountsOnceTheSocketIsOpen) {
  CVantoraOcxCtrl ctrl;
  const MethodEntry* m = FindMethodById(12);
  ASSERT_NE(m, nullptr);
  MethodArg args[kMaxMethodArgs];
  args[0].text = "Alpha*Beta*";

  // The socket is not open: the empty string, not a null one.
  MethodResult r = m->body(ctrl, args);
  EXPECT_EQ(r.text, "");
  EXPECT_FALSE(r.null_text);

  // Open, not ready yet: every count is 0.
  CGameStat& stat = CGameStat::Instance();
  ASSERT_EQ(stat.Init("10.0.0.5", 5321), 1);
  args[0].text = "Delta*Alpha*Gamma*Beta*";
  EXPECT_EQ(m->body(ctrl, args).text, "Beta*Delta*Gamma*Alpha*");

  udp_.set_server([](const test::FakeUdp::Sent& s) {
    return std::vector<test::FakeUdp::Incoming>{
        {test::reply(test::get32(s.bytes, 12), {{"Alpha", 3}, {"Beta", 10}, {"Gamma", 7}}), s.to,
         0}};
  });
  ASSERT_EQ(stat.StartQuery(), 1);
  threads_.run_pending();
  ASSERT_TRUE(stat.IsReady());
  args[0].text = "Alpha*Beta*Gamma*";
  EXPECT_EQ(ctrl.KVCIO_GameSortClick("Alpha*Beta*Gamma*"), "Beta*Gamma*Alpha*");
  EXPECT_EQ(m->body(ctrl, args).text, "Beta*Gamma*Alpha*");
  // The sort sends nothing.
  EXPECT_EQ(udp_.sent().size(), 1u);

  stat.Free();
  EXPECT_EQ(m->body(ctrl, args).text, "");
}

}  // namespace
}  // namespace vx
