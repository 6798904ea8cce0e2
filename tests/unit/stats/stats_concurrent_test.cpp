// The page thread's lookups, sorts and click reports against workers that replace the count
// table, with repeated starts retiring the workers' sockets (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_udp.h"
#include "doubles/joining_threads.h"
#include "platform/platform.h"
#include "stats/game_sort.h"
#include "stats/game_stat.h"
#include "unit/stats/stat_fixture.h"

namespace vx {
namespace {

using test::FakeUdp;

constexpr int kNames = 40;

std::string name(int i) { return "n" + std::to_string(100 + i); }

// Socket number v (1 for the first opened) answers every name i with the count 100 v + i, so
// any complete table sorts the names by i descending, and a table mixing two answers does not.
std::uint32_t version_of(UdpHandle socket) { return static_cast<std::uint32_t>(socket - 0x2FF); }

TEST(StatsConcurrency, LookupsSeeOneCompleteTableWhileWorkersReplaceIt) {
  FakeUdp udp;  // no clock: every answer arrives at once
  test::JoiningThreads threads;
  ScopedPlatform ports{Platform{.threads = &threads, .udp = &udp}};
  udp.set_server([](const FakeUdp::Sent& s) {
    std::vector<FakeUdp::Incoming> out;
    if (s.bytes.size() != 20) return out;  // click reports expect no answer
    test::Records records;
    for (int i = 0; i < kNames; ++i) records.push_back({name(i), 100 * version_of(s.socket) + i});
    out.push_back({test::reply(test::get32(s.bytes, 12), records), s.to, 0});
    return out;
  });

  std::string list, expected;
  for (int i = 0; i < kNames; ++i) list += name(i) + "*";
  for (int i = kNames - 1; i >= 0; --i) expected += name(i) + "*";
  std::string all_zero = SortByPopularity(list, GameCounts());

  CGameStat stat;
  int clicks = 0;
  for (int start = 0; start < 60; ++start) {
    // A repeated start: the previous socket is retired while its worker may still use it.
    ASSERT_EQ(stat.Init("10.0.0.5", 5321), 1);
    ASSERT_EQ(stat.StartQuery(), 1);
    if (start % 3 == 0) {
      ASSERT_EQ(stat.StartQuery(), 1);  // a second worker for the same socket
    }
    for (int op = 0; op < 25; ++op) {
      const std::string sorted = SortByPopularity(list, stat.CountTable());
      ASSERT_TRUE(sorted == expected || sorted == all_zero) << sorted;
      GameCounts table = stat.CountTable();
      if (table.ready()) {
        const std::uint32_t v = table.count(name(0)) / 100;
        ASSERT_GE(v, 1u);
        for (int i = 0; i < kNames; ++i) ASSERT_EQ(table.count(name(i)), 100 * v + i);
      }
      const int i = op % kNames;
      const std::uint32_t c = stat.GetGameCount(name(i).c_str());
      ASSERT_TRUE(c == 0 || c % 100 == static_cast<std::uint32_t>(i)) << c;
      clicks += stat.ReportClick(name(i).c_str(), 1);
    }
  }
  threads.join_all();
  EXPECT_EQ(clicks, 60 * 25);
  // The last start's worker has the last word, whatever order the workers ended in.
  ASSERT_TRUE(stat.IsReady());
  const std::uint32_t last = version_of(udp.last_socket());
  for (int i = 0; i < kNames; ++i) EXPECT_EQ(stat.GetGameCount(name(i).c_str()), 100 * last + i);
  EXPECT_EQ(udp.open_sockets(), 1);
  stat.Free();
  EXPECT_EQ(udp.open_sockets(), 0);
  EXPECT_EQ(udp.starts(), 0);
}

}  // namespace
}  // namespace vx
