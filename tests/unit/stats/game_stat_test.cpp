// The statistics client: StartGameStat, the worker's outcome, the table's replacement, lookups,
// click reports and the unload, with scripted sockets, threads run on demand and a
// controllable clock.
#include "stats/game_stat.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/fake_clock.h"
#include "doubles/fake_registry.h"
#include "doubles/fake_threads.h"
#include "doubles/fake_udp.h"
#include "platform/platform.h"
#include "unit/stats/stat_fixture.h"

namespace vx {
namespace {

using test::FakeThreads;
using test::FakeUdp;
using test::Records;

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";

// Tests drive one client by hand: set_server scripts what a query gets back, Init opens the
// socket, StartQuery queues a worker, and run_pending runs it on the test's own thread. Nothing
// happens between those calls, so a test can look at the state before, during and after a query.
class GameStatTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Both clients are freed before the queued workers run, so a worker left over from a test
    // finds its client unloaded. The socket and library counts are read last, once those workers
    // have ended too.
    stat_.Free();
    CGameStat::Instance().Free();
    threads_.run_pending();
    EXPECT_EQ(udp_.open_sockets(), 0) << "a socket was left open";
    EXPECT_EQ(udp_.starts(), 0) << "the socket library was left started";
  }
  // Every query is answered at once with `records`, from the address it was sent to.
  static void answer(FakeUdp& udp, Records records) {
    // The records are captured by value because the script is called long after this function has
    // returned.
    udp.set_server([records](const FakeUdp::Sent& s) {
      // A query is a bare 20-byte header, while a click report has 88 bytes and gets no answer.
      // The reply repeats the serial found at offset 12 of the query, without which the client
      // would refuse it.
      if (s.bytes.size() != 20) return std::vector<FakeUdp::Incoming>{};
      return std::vector<FakeUdp::Incoming>{
          {test::reply(test::get32(s.bytes, 12), records), s.to, 0}};
    });
  }
  void answer(Records records) { answer(udp_, std::move(records)); }
  static void silent(FakeUdp& udp) {
    udp.set_server([](const FakeUdp::Sent&) { return std::vector<FakeUdp::Incoming>{}; });
  }
  void silent() { silent(udp_); }
  static std::size_t queries_sent(const FakeUdp& udp) {
    std::size_t n = 0;
    // The comparison adds 1 for a 20-byte datagram and 0 for another size, so click reports do not
    // count.
    for (const auto& s : udp.sent()) n += s.bytes.size() == 20;
    return n;
  }
  std::size_t queries_sent() const { return queries_sent(udp_); }
  // Init, one worker, run to its end.
  void run_query(CGameStat& stat) {
    ASSERT_EQ(stat.Init("10.0.0.5", 5321), 1);
    ASSERT_EQ(stat.StartQuery(), 1);
    threads_.run_pending();
  }

  test::FakeClock clock_;
  FakeUdp udp_{&clock_};
  FakeThreads threads_;
  test::FakeRegistry registry_;
  // Declared after the fakes whose addresses it holds, and before stat_, so the client is built
  // and destroyed while the platform is in place.
  ScopedPlatform ports_{
      Platform{.registry = &registry_, .clock = &clock_, .threads = &threads_, .udp = &udp_}};
  CGameStat stat_;
};

TEST_F(GameStatTest, StartGameStatReadsTheServerAddressOpensPort5321AndStartsOneWorker) {
  // StartGameStat takes no object and works on the shared instance, so this test looks there and
  // not at stat_.
  CGameStat& stat = CGameStat::Instance();
  // No address: nothing starts and nothing is sent.
  EXPECT_EQ(StartGameStat(), 0);
  EXPECT_FALSE(stat.IsInit());
  EXPECT_EQ(udp_.opens(), 0);
  EXPECT_EQ(threads_.started(), 0);
  EXPECT_EQ(stat.ReportClick("Alpha", 1), 0);

  registry_.set_string(kQel, "ServerIp", "10.1.2.3");
  answer({{"Alpha", 4}});
  EXPECT_EQ(StartGameStat(), 1);
  EXPECT_TRUE(stat.IsInit());
  EXPECT_EQ(stat.Socket().Server(), (Ipv4Address{0x0A010203, 5321}));
  EXPECT_EQ(threads_.started(), 1);
  EXPECT_FALSE(stat.IsReady());  // until the worker has run
  threads_.run_pending();
  EXPECT_TRUE(stat.IsReady());
  EXPECT_EQ(stat.GetGameCount("Alpha"), 4u);

  // The socket cannot be opened: no worker.
  udp_.fail_open(10024);
  EXPECT_EQ(StartGameStat(), 0);
  // The first start had succeeded, so this shows that a failed restart gives up the earlier socket
  // as well. The started count stays at 1 because the open comes before the worker.
  EXPECT_FALSE(stat.IsInit());
  EXPECT_EQ(threads_.started(), 1);
  // The worker cannot be started.
  udp_.fail_open(0);
  threads_.set_mode(FakeThreads::Mode::kFail);
  EXPECT_EQ(StartGameStat(), 0);
  // The socket was opened before the worker failed to start, and it stays open although the call
  // returned 0. TearDown's Free closes it.
  EXPECT_TRUE(stat.IsInit());
}

TEST_F(GameStatTest, TheWorkersOutcomeSetsReady) {
  struct Case {
    const char* what;
    std::function<void(FakeUdp&)> script;
    bool ready;
    // Counts the 20-byte datagrams in the fake's sent list. A send that fails is not expected
    // there, hence 0 for that case, while a silent server shows both attempts.
    std::size_t queries;
  } cases[] = {
      {"a reply",
       [](FakeUdp& u) {
         answer(u, {{"Alpha", 1}});
       },
       true, 1},
      {"no records", [](FakeUdp& u) { answer(u, {}); }, true, 1},
      {"silent server: two attempts", [](FakeUdp& u) { silent(u); }, false, 2},
      {"send fails: no attempt gets through", [](FakeUdp& u) { u.fail_sends(10051); }, false, 0},
      {"bad checksum: no repeat",
       [](FakeUdp& u) {
         u.set_server([](const FakeUdp::Sent& s) {
           auto d = test::reply(test::get32(s.bytes, 12), {{"Alpha", 1}});
           // Byte 16 is the low byte of the checksum. Flipping its top bit moves the value by 128
           // and leaves serial and records valid, so the checksum alone decides this case.
           d[16] ^= 0x80;
           return std::vector<FakeUdp::Incoming>{{d, s.to, 0}};
         });
       },
       false, 1},
  };
  for (const Case& c : cases) {
    FakeUdp udp(&clock_);
    // Stands between the round's socket fake and its client, so the client is created after its
    // platform and goes before it.
    ScopedPlatform ports{Platform{.clock = &clock_, .threads = &threads_, .udp = &udp}};
    CGameStat stat;
    c.script(udp);
    ASSERT_EQ(stat.Init("10.0.0.5", 5321), 1);
    ASSERT_EQ(stat.StartQuery(), 1);
    threads_.run_pending();
    EXPECT_EQ(stat.IsReady(), c.ready) << c.what;
    EXPECT_EQ(queries_sent(udp), c.queries) << c.what;
    // The running mark has to be cleared after a failure too, since a worker that finds it set
    // sends nothing and later queries would be lost.
    EXPECT_FALSE(stat.QueryRunning()) << c.what;
    // Freed inside the round because TearDown counts the sockets of udp_, not those of this
    // round's own fake.
    stat.Free();
    EXPECT_EQ(udp.open_sockets(), 0) << c.what;
  }
}

TEST_F(GameStatTest, LookupsReadTheLastSuccessfulTableOnlyWhileReady) {
  EXPECT_EQ(stat_.GetGameCount("Alpha"), 0u);
  answer({{"Alpha", 7}, {"alpha", 2}, {"\xD3\xCE\xCF\xB7", 5}});
  run_query(stat_);
  EXPECT_EQ(stat_.GetGameCount("Alpha"), 7u);
  EXPECT_EQ(stat_.GetGameCount("alpha"), 2u);
  // Names match byte for byte, so "Alpha" and "alpha" are two entries and "ALPHA" is none. An
  // unknown name reads as 0, the same as a game with no clicks.
  EXPECT_EQ(stat_.GetGameCount("ALPHA"), 0u);
  EXPECT_EQ(stat_.GetGameCount("\xD3\xCE\xCF\xB7"), 5u);
  EXPECT_EQ(stat_.GetGameCount(nullptr), 0u);
  EXPECT_EQ(stat_.CountTable().size(), 3u);

  // A failed query keeps the old entries, but they are not consulted.
  silent();
  // No new Init is needed: a further query goes out on the socket that is already open.
  ASSERT_EQ(stat_.StartQuery(), 1);
  threads_.run_pending();
  EXPECT_FALSE(stat_.IsReady());
  EXPECT_EQ(stat_.GetGameCount("Alpha"), 0u);
  EXPECT_FALSE(stat_.CountTable().ready());

  answer({{"Beta", 1}});
  ASSERT_EQ(stat_.StartQuery(), 1);
  threads_.run_pending();
  // The client is ready again here, so a 0 for "Alpha" means that the new table replaced the old
  // one and was not merged into it.
  EXPECT_EQ(stat_.GetGameCount("Alpha"), 0u);
  EXPECT_EQ(stat_.GetGameCount("Beta"), 1u);
}

TEST_F(GameStatTest, AWorkerStartedWhileTheQueryRunsSendsNothingAndLeavesReadyAlone) {
  ASSERT_EQ(stat_.Init("10.0.0.5", 5321), 1);
  bool running_seen = false;
  udp_.set_server([&](const FakeUdp::Sent& s) {
    // The first worker waits for its reply: a second one starts and runs meanwhile.
    running_seen = stat_.QueryRunning();
    // This runs inside the first worker's query. The nested run_pending takes the second worker to
    // its end before the first one gets its reply.
    EXPECT_EQ(stat_.StartQuery(), 1);
    threads_.run_pending();
    return std::vector<FakeUdp::Incoming>{
        {test::reply(test::get32(s.bytes, 12), {{"Alpha", 1}}), s.to, 0}};
  });
  ASSERT_EQ(stat_.StartQuery(), 1);
  threads_.run_pending();
  EXPECT_TRUE(running_seen);
  EXPECT_EQ(threads_.started(), 2);
  EXPECT_EQ(queries_sent(), 1u);
  EXPECT_TRUE(stat_.IsReady());
  EXPECT_EQ(stat_.GetGameCount("Alpha"), 1u);
}

TEST_F(GameStatTest, ARepeatedStartRetiresTheRunningQueryWhichNeverPublishes) {
  ASSERT_EQ(stat_.Init("10.0.0.5", 5321), 1);
  // Taken before the second Init so that the script can tell the two queries apart by socket. The
  // restart must happen for the first query alone, or each new query would start another.
  UdpHandle first_socket = udp_.last_socket();
  int queries = 0;
  udp_.set_server([&](const FakeUdp::Sent& s) {
    ++queries;
    std::vector<FakeUdp::Incoming> out;
    if (s.socket == first_socket) {
      // While the first query waits, the page selects its role again, and the new worker
      // ends before the first one gets its (valid) answer.
      EXPECT_EQ(stat_.Init("10.0.0.6", 5321), 1);
      EXPECT_EQ(stat_.StartQuery(), 1);
      EXPECT_EQ(udp_.open_sockets(), 2);  // the first stays open while its worker waits on it
      threads_.run_pending();
      EXPECT_EQ(stat_.GetGameCount("New"), 2u);
      // The late reply carries the right serial and checksum, so nothing but the retirement of its
      // query keeps "Old" out of the table.
      out.push_back({test::reply(test::get32(s.bytes, 12), {{"Old", 1}}), s.to, 0});
    } else {
      out.push_back({test::reply(test::get32(s.bytes, 12), {{"New", 2}}), s.to, 0});
    }
    return out;
  });
  ASSERT_EQ(stat_.StartQuery(), 1);
  threads_.run_pending();
  EXPECT_EQ(queries, 2);
  EXPECT_TRUE(stat_.IsReady());
  EXPECT_EQ(stat_.GetGameCount("Old"), 0u);
  EXPECT_EQ(stat_.GetGameCount("New"), 2u);
  // The first socket is closed once its worker has ended, which leaves the second one and a single
  // start of the socket library.
  EXPECT_EQ(udp_.open_sockets(), 1);
  EXPECT_EQ(udp_.starts(), 1);
  EXPECT_EQ(stat_.Socket().Server(), (Ipv4Address{0x0A000006, 5321}));
}

TEST_F(GameStatTest, AStartThatFailsWhileAQueryRunsLeavesTheOldOutcomeInPlace) {
  answer({{"Alpha", 3}});
  run_query(stat_);
  ASSERT_TRUE(stat_.IsReady());
  UdpHandle socket = udp_.last_socket();
  udp_.set_server([&](const FakeUdp::Sent& s) {
    udp_.fail_open(10024);
    // Init fails while the query is still waiting, which retires that query even though no new one
    // takes its place.
    EXPECT_EQ(stat_.Init("10.0.0.5", 5321), 0);
    return std::vector<FakeUdp::Incoming>{
        {test::reply(test::get32(s.bytes, 12), {{"Alpha", 9}}), s.to, 0}};
  });
  ASSERT_EQ(stat_.StartQuery(), 1);
  threads_.run_pending();
  EXPECT_EQ(udp_.last_socket(), socket);
  EXPECT_FALSE(stat_.IsInit());
  EXPECT_EQ(udp_.open_sockets(), 0);
  // A count of 3 also shows that the client still counts as ready: a failed Init closes the socket
  // but keeps the earlier table readable, unlike Free, which empties it.
  EXPECT_EQ(stat_.GetGameCount("Alpha"), 3u);  // the retired query's answer was not taken
}

TEST_F(GameStatTest, ClickReportsNeedOnlyTheOpenSocket) {
  EXPECT_EQ(stat_.ReportClick("Alpha", 1), 0);
  EXPECT_TRUE(udp_.sent().empty());
  ASSERT_EQ(stat_.Init("10.0.0.5", 5321), 1);
  EXPECT_FALSE(stat_.IsReady());
  EXPECT_EQ(stat_.ReportClick("\xD3\xCE\xCF\xB7", 1), 1);
  // The name field holds 64 bytes, so 65 are refused before anything is sent. The count of one
  // datagram below confirms it.
  EXPECT_EQ(stat_.ReportClick(std::string(65, 'x').c_str(), 1), 0);
  auto sent = udp_.sent();
  ASSERT_EQ(sent.size(), 1u);
  // 24 bytes come before the name (the 20-byte header and the 4-byte count), then the fixed field
  // of 64 bytes: 24 + 64 = 88.
  EXPECT_EQ(sent[0].bytes.size(), 88u);
  EXPECT_EQ(std::string(sent[0].bytes.begin() + 24, sent[0].bytes.begin() + 28),
            "\xD3\xCE\xCF\xB7");
  udp_.fail_sends(10051);
  EXPECT_EQ(stat_.ReportClick("Alpha", 1), 0);
}

TEST_F(GameStatTest, FreeClosesTheSocketEmptiesTheTableAndSilencesAWaitingWorker) {
  answer({{"Alpha", 3}});
  run_query(stat_);
  ASSERT_EQ(stat_.StartQuery(), 1);  // queued, runs after the unload
  stat_.Free();
  EXPECT_FALSE(stat_.IsInit());
  EXPECT_FALSE(stat_.IsReady());
  EXPECT_EQ(stat_.CountTable().size(), 0u);
  // No worker is waiting on the socket, as the second one has not begun, so Free can close it at
  // once.
  EXPECT_EQ(udp_.open_sockets(), 0);
  EXPECT_EQ(udp_.starts(), 0);
  threads_.run_pending();
  // The one query is the one from run_query. The queued worker ran after the unload and sent
  // nothing.
  EXPECT_EQ(queries_sent(), 1u);
  EXPECT_FALSE(stat_.IsReady());
  EXPECT_EQ(stat_.ReportClick("Alpha", 1), 0);
}

}  // namespace
}  // namespace vx
