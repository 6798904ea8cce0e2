// CStatSocket against a scripted socket library and a controllable clock: opening and closing,
// click reports, and the attempts of the popularity query with their results.
#include "stats/stat_socket.h"

#include <gtest/gtest.h>

#include <string>

#include "doubles/fake_clock.h"
#include "doubles/fake_udp.h"
#include "platform/platform.h"
#include "unit/stats/stat_fixture.h"

namespace vx {
namespace {

using test::Bytes;
using test::FakeUdp;

constexpr Ipv4Address kServer{0x0A000005, 5321};  // 10.0.0.5
constexpr long kNetUnreachable = 10051;           // WSAENETUNREACH

// The member order matters: udp_ takes the address of clock_, ports_ installs both as the
// platform, and socket_ comes after them, so it is destroyed while the platform is still in place.
// Tests work through these shared members, except where a loop builds a fresh fake and socket for
// each case.
class StatSocketTest : public ::testing::Test {
 protected:
  // Closes before counting, so a test may leave its socket open. Tests that already closed it get
  // a second Close here, which must do nothing. starts() falls back when the library is released,
  // so zero means that each start was undone.
  void TearDown() override {
    socket_.Close();
    EXPECT_EQ(udp_.open_sockets(), 0) << "a socket was left open";
    EXPECT_EQ(udp_.starts(), 0) << "the socket library was left started";
    EXPECT_EQ(udp_.bad_closes(), 0);
  }
  void open() { ASSERT_EQ(socket_.Open("10.0.0.5", 5321), 1); }
  // The server answers each query with what `answer` makes of its serial.
  void serve(std::function<std::vector<FakeUdp::Incoming>(std::uint32_t serial)> answer) {
    // Only 20-byte datagrams are treated as queries; a click report gets no reply. The serial is
    // read at offset 12 and handed to answer, so a reply can echo it or deliberately differ. The
    // lambda keeps its own copy of answer, since the parameter is gone when serve returns.
    udp_.set_server([answer](const FakeUdp::Sent& s) {
      if (s.bytes.size() != 20) return std::vector<FakeUdp::Incoming>{};
      return answer(test::get32(s.bytes, 12));
    });
  }
  static FakeUdp::Incoming from_server(Bytes d, std::uint32_t delay = 0) {
    return {std::move(d), kServer, delay};
  }
  // A single attempt with no repeat; zero means success, unlike QueryRankRetry, which returns 1
  // for it.
  long query() { return socket_.QueryRank(table_, buffer_.data(), buffer_.size()); }
  std::size_t queries_sent() const {
    std::size_t n = 0;
    for (const auto& s : udp_.sent()) n += s.bytes.size() == 20;
    return n;
  }

  test::FakeClock clock_;
  FakeUdp udp_{&clock_};
  ScopedPlatform ports_{Platform{.clock = &clock_, .udp = &udp_}};
  CStatSocket socket_;
  // A marker entry: it survives a failed attempt and disappears once a reply replaces the table.
  GameCountMap table_ = {{"old", 1}};
  Bytes buffer_ = Bytes(kStatRecvBufSize, 0xCC);
};

// --- open and close --------------------------------------------------------------------------

TEST_F(StatSocketTest, OpenStartsTheLibraryAndSetsBothTimeOuts) {
  open();
  EXPECT_TRUE(socket_.IsInit());
  EXPECT_EQ(udp_.starts(), 1);
  EXPECT_EQ(udp_.open_sockets(), 1);
  EXPECT_EQ(udp_.receive_timeout(udp_.last_socket()), 1000u);
  EXPECT_EQ(udp_.send_timeout(udp_.last_socket()), 1000u);
  EXPECT_EQ(socket_.Server(), kServer);
  socket_.Close();
  EXPECT_FALSE(socket_.IsInit());
  EXPECT_EQ(udp_.open_sockets(), 0);
  EXPECT_EQ(udp_.cleanups(), 1);
}

TEST_F(StatSocketTest, AFailedOpenLeavesNothingOpenAndReleasesOnlyWhatItStarted) {
  // The cases stop Open at the library start, at the socket creation and at either time-out. The
  // undo grows accordingly: nothing, then the library, then the socket and the library.
  struct Case {
    const char* what;
    std::function<void(FakeUdp&)> script;
    int cleanups;  // a start that failed is never undone
  } cases[] = {
      {"library start fails", [](FakeUdp& u) { u.fail_startup(10091); }, 0},
      {"socket creation fails", [](FakeUdp& u) { u.fail_open(10024); }, 1},
      {"receive time-out fails", [](FakeUdp& u) { u.fail_receive_timeout(10042); }, 1},
      {"send time-out fails", [](FakeUdp& u) { u.fail_send_timeout(10042); }, 1},
  };
  for (const Case& c : cases) {
    FakeUdp udp;
    ScopedPlatform ports{Platform{.udp = &udp}};
    CStatSocket s;
    c.script(udp);
    EXPECT_EQ(s.Open("10.0.0.5", 5321), 0) << c.what;
    EXPECT_FALSE(s.IsInit()) << c.what;
    EXPECT_EQ(udp.open_sockets(), 0) << c.what;
    EXPECT_EQ(udp.starts(), 0) << c.what;
    EXPECT_EQ(udp.cleanups(), c.cleanups) << c.what;
    EXPECT_EQ(s.SendClick("Alpha", 1), 0) << c.what;
    EXPECT_TRUE(udp.sent().empty()) << c.what;
  }
}

TEST_F(StatSocketTest, OpeningAgainClosesThePreviousSocketAndLibraryReferenceFirst) {
  open();
  UdpHandle first = udp_.last_socket();
  ASSERT_EQ(socket_.Open("10.0.0.6", 6000), 1);
  EXPECT_NE(udp_.last_socket(), first);
  EXPECT_EQ(udp_.open_sockets(), 1);
  EXPECT_EQ(udp_.starts(), 1);
  EXPECT_EQ(socket_.Server(), (Ipv4Address{0x0A000006, 6000}));
  // A failing reopen still closes the previous one.
  udp_.fail_open(10024);
  EXPECT_EQ(socket_.Open("10.0.0.5", 5321), 0);
  EXPECT_EQ(udp_.open_sockets(), 0);
  EXPECT_EQ(udp_.starts(), 0);
}

// --- click reports ---------------------------------------------------------------------------

TEST_F(StatSocketTest, AClickReportGoesToTheServerAsOneDatagramAndExpectsNoAnswer) {
  EXPECT_EQ(socket_.SendClick("Alpha", 1), 0);  // not open
  open();
  clock_.set(0x01020304);
  ASSERT_EQ(socket_.SendClick("Alpha", 1), 1);
  auto sent = udp_.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, kServer);
  std::array<unsigned char, kStatClickSize> expected;
  // The report carries the clock's value, so the expected bytes are built with the time set above
  // and compared whole.
  ASSERT_TRUE(BuildClickReport("Alpha", 1, 0x01020304, &expected));
  EXPECT_EQ(sent[0].bytes, Bytes(expected.begin(), expected.end()));
  EXPECT_TRUE(udp_.waits().empty());

  // A 65-character name and a null name are refused before anything is sent, so the count stays at
  // the one datagram sent above.
  EXPECT_EQ(socket_.SendClick(std::string(65, 'x').c_str(), 1), 0);
  EXPECT_EQ(socket_.SendClick(nullptr, 1), 0);
  EXPECT_EQ(udp_.sent().size(), 1u);
  udp_.fail_sends(kNetUnreachable);
  EXPECT_EQ(socket_.SendClick("Alpha", 1), 0);
}

// --- one query attempt -----------------------------------------------------------------------

TEST_F(StatSocketTest, AQuerySendsTheTwentyByteRequestAndReplacesTheTableFromTheReply) {
  open();
  clock_.set(0x01020304);
  serve([](std::uint32_t serial) {
    return std::vector<FakeUdp::Incoming>{
        from_server(test::reply(serial, {{"Beta", 10}, {"Alpha", 3}, {"Beta", 4}}), 300)};
  });
  // Beta occurs twice in the reply and its first count wins, 10 and not 4. The old entry is gone
  // because the table is replaced, not merged. The reply comes after 300 ms, within the single
  // 1000 ms wait.
  EXPECT_EQ(query(), 0);
  auto sent = udp_.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].to, kServer);
  auto q = BuildStatQuery(0x01020304);
  EXPECT_EQ(sent[0].bytes, Bytes(q.begin(), q.end()));
  EXPECT_EQ(table_, (GameCountMap{{"Alpha", 3}, {"Beta", 10}}));
  EXPECT_EQ(udp_.waits(), std::vector<std::uint32_t>{1000});
}

TEST_F(StatSocketTest, EachAttemptEndsWithItsResultCode) {
  // answer receives the query's serial and returns the datagrams to deliver; result is the code
  // QueryRank must give, and table_replaced tells whether the marker entry must be gone.
  struct Case {
    const char* what;
    std::function<std::vector<FakeUdp::Incoming>(std::uint32_t)> answer;
    long result;
    bool table_replaced;
  } cases[] = {
      {"no records", [](std::uint32_t s) { return std::vector{from_server(test::reply(s, {}))}; },
       0, true},
      {"silent server", [](std::uint32_t) { return std::vector<FakeUdp::Incoming>{}; },
       STAT_E_TIMEOUT, false},
      {"answer after the wait",
       [](std::uint32_t s) {
         return std::vector{from_server(test::reply(s, {{"A", 1}}), 1000)};
       },
       STAT_E_TIMEOUT, false},
      {"answer just inside the wait",
       [](std::uint32_t s) {
         // The wait is half open: a reply due at 999 ms counts, while one due at exactly 1000 ms
         // is too late.
         return std::vector{from_server(test::reply(s, {{"A", 1}}), 999)};
       },
       0, true},
      {"another serial",
       [](std::uint32_t s) {
         // Well formed apart from the serial. Such a reply from the server's address ends the
         // attempt with its own code, whereas a datagram from elsewhere is skipped.
         return std::vector{from_server(test::reply(s - 1, {{"A", 1}}))};
       },
       STAT_E_SERIAL, false},
      {"bad magic",
       [](std::uint32_t s) {
         Bytes d = test::reply(s, {{"A", 1}});
         d[0] = 'D';
         // Sealed again after the edit, so the rejection comes from the magic and not from a stale
         // checksum.
         test::seal(d);
         return std::vector{from_server(d)};
       },
       STAT_E_CHECK, false},
      {"bad protocol",
       [](std::uint32_t s) {
         Bytes d = test::reply(s, {{"A", 1}});
         test::put16(d, 4, 0x1002);
         test::seal(d);
         return std::vector{from_server(d)};
       },
       STAT_E_CHECK, false},
      {"bad checksum",
       [](std::uint32_t s) {
         Bytes d = test::reply(s, {{"A", 1}});
         d[16] ^= 1;
         return std::vector{from_server(d)};
       },
       STAT_E_CHECK, false},
      {"truncated reply",
       [](std::uint32_t s) {
         Bytes d = test::reply(s, {{"A", 1}, {"B", 2}});
         d.resize(d.size() - 68);
         return std::vector{from_server(d)};
       },
       STAT_E_CHECK, false},
      {"other addresses first: discarded",
       [](std::uint32_t s) {
         // Both forged replies carry the right serial and a valid form, so the source address
         // alone can rule them out. They arrive at 0 and 100 ms, the real one at 200 ms, and the
         // attempt must still be waiting then.
         return std::vector<FakeUdp::Incoming>{
             {test::reply(s, {{"Forged", 99}}), {0x0A000006, 5321}, 0},
             {test::reply(s, {{"Forged", 98}}), {0x7F000001, 5321}, 100},
             from_server(test::reply(s, {{"A", 1}}), 200)};
       },
       0, true},
      {"only another address answers",
       [](std::uint32_t s) {
         return std::vector<FakeUdp::Incoming>{
             {test::reply(s, {{"Forged", 99}}), {0x7F000001, 5321}, 0}};
       },
       STAT_E_TIMEOUT, false},
      // A separate sending socket of the server, or port translation on the way.
      {"the server answers from another port",
       [](std::uint32_t s) {
         return std::vector<FakeUdp::Incoming>{
             {test::reply(s, {{"A", 1}}), {kServer.address, 49152}, 0}};
       },
       0, true},
      {"another port of the server: still checked",
       [](std::uint32_t s) {
         Bytes d = test::reply(s, {{"A", 1}});
         d[16] ^= 1;
         return std::vector<FakeUdp::Incoming>{{d, {kServer.address, 49152}, 0}};
       },
       STAT_E_CHECK, false},
      {"another port of the server: another serial",
       [](std::uint32_t s) {
         return std::vector<FakeUdp::Incoming>{
             {test::reply(s + 1, {{"A", 1}}), {kServer.address, 5322}, 0}};
       },
       STAT_E_SERIAL, false},
  };
  for (const Case& c : cases) {
    // A fresh fake and socket per case keep datagrams and counts apart; clock_ is shared and
    // simply runs on, as delays are relative to each query.
    FakeUdp udp(&clock_);
    ScopedPlatform ports{Platform{.clock = &clock_, .udp = &udp}};
    CStatSocket s;
    ASSERT_EQ(s.Open("10.0.0.5", 5321), 1);
    udp.set_server(
        [&c](const FakeUdp::Sent& sent) { return c.answer(test::get32(sent.bytes, 12)); });
    GameCountMap table = {{"old", 1}};
    EXPECT_EQ(s.QueryRank(table, buffer_.data(), buffer_.size()), c.result) << c.what;
    EXPECT_EQ(table.count("old") == 0, c.table_replaced) << c.what;
    if (c.table_replaced && c.result == 0 && std::string(c.what) != "no records") {
      EXPECT_EQ(table, (GameCountMap{{"A", 1}})) << c.what;
    }
    // One QueryRank is one query, even on a time-out; repeating is left to QueryRankRetry.
    EXPECT_EQ(udp.sent().size(), 1u) << c.what;
    s.Close();
  }
}

TEST_F(StatSocketTest, TheWaitIsOneSecondInAllWhateverArrivesMeanwhile) {
  open();
  serve([](std::uint32_t s) {
    return std::vector<FakeUdp::Incoming>{
        {test::reply(s, {{"Forged", 1}}), {0x0A000009, kServer.port}, 600}};
  });
  EXPECT_EQ(query(), STAT_E_TIMEOUT);
  // The foreign datagram came 600 ms into the wait; the client waited the remaining 400.
  EXPECT_EQ(udp_.waits(), (std::vector<std::uint32_t>{1000, 400}));
}

TEST_F(StatSocketTest, ReceiveErrorsAreWaitedThroughUpToABoundInARow) {
  open();
  serve([](std::uint32_t s) { return std::vector{from_server(test::reply(s, {{"A", 1}}))}; });
  // One error below the bound: the attempt waits through them and still takes the reply that
  // follows.
  udp_.fail_receives(CStatSocket::kMaxReceiveErrors - 1, udperr::kConnectionReset);
  EXPECT_EQ(query(), 0);
  EXPECT_EQ(table_, (GameCountMap{{"A", 1}}));

  // A socket whose receives keep failing ends the attempt with the error, without a repeat.
  udp_.fail_receives(1000, udperr::kNotSocket);
  int waits_before = static_cast<int>(udp_.waits().size());
  GameCountMap table;
  EXPECT_EQ(socket_.QueryRankRetry(table, buffer_.data(), buffer_.size()), 0);
  long result = 0;
  udp_.fail_receives(1000, udperr::kNotSocket);
  socket_.QueryRankRetry(table, buffer_.data(), buffer_.size(), &result);
  EXPECT_EQ(result, udperr::kNotSocket);
  // Each failed receive follows one wait, so an attempt gives up after kMaxReceiveErrors waits.
  // Two calls were made; a repeat inside either would have raised the total.
  EXPECT_EQ(static_cast<int>(udp_.waits().size()) - waits_before,
            2 * CStatSocket::kMaxReceiveErrors);
  EXPECT_EQ(queries_sent(), 3u);
}

TEST_F(StatSocketTest, AFailedSendOrAWaitThatFailsEndsTheAttempt) {
  GameCountMap table;
  EXPECT_EQ(query(), STAT_E_NOTINIT);
  open();
  // A null buffer is refused with its own code, and the send failure below is reported before any
  // wait begins.
  EXPECT_EQ(socket_.QueryRank(table, nullptr, 0), kStatNoBuffer);
  udp_.fail_sends(kNetUnreachable);
  long result = 0;
  EXPECT_EQ(socket_.QueryRankRetry(table, buffer_.data(), buffer_.size(), &result), 0);
  EXPECT_EQ(result, kNetUnreachable);  // no second attempt
  EXPECT_TRUE(udp_.waits().empty());
  udp_.fail_sends(0);
  udp_.fail_waits(udperr::kNotSocket);
  // A failing wait ends the attempt with the system's code, in contrast to failing receives, which
  // are tolerated up to a bound.
  EXPECT_EQ(query(), udperr::kNotSocket);
}

// --- the repeat ------------------------------------------------------------------------------

TEST_F(StatSocketTest, OnlyATimeOutEarnsASecondAttempt) {
  open();
  int queries = 0;
  serve([&](std::uint32_t s) {
    ++queries;
    if (queries == 1) return std::vector<FakeUdp::Incoming>{};
    return std::vector{from_server(test::reply(s, {{"Second", 2}}))};
  });
  long result = -1;
  EXPECT_EQ(socket_.QueryRankRetry(table_, buffer_.data(), buffer_.size(), &result), 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(queries, 2);
  EXPECT_EQ(table_, (GameCountMap{{"Second", 2}}));

  // Silent twice: two attempts, then failure.
  serve([](std::uint32_t) { return std::vector<FakeUdp::Incoming>{}; });
  EXPECT_EQ(socket_.QueryRankRetry(table_, buffer_.data(), buffer_.size(), &result), 0);
  EXPECT_EQ(result, STAT_E_TIMEOUT);
  // Counted over the whole test: two queries in the first call and two in this one.
  EXPECT_EQ(queries_sent(), 4u);
}

TEST_F(StatSocketTest, ALateAnswerToTheFirstAttemptFailsTheSecondWithTheSerialCode) {
  open();
  std::vector<std::uint32_t> serials;
  serve([&](std::uint32_t s) {
    serials.push_back(s);
    // Only the first query is answered, 1500 ms later: during the second attempt.
    if (serials.size() > 1) return std::vector<FakeUdp::Incoming>{};
    return std::vector{from_server(test::reply(s, {{"Late", 1}}), 1500)};
  });
  long result = 0;
  EXPECT_EQ(socket_.QueryRankRetry(table_, buffer_.data(), buffer_.size(), &result), 0);
  // With the first query at time t, its wait ends at t + 1000 and the second query carries serial
  // t + 1000. The reply to serial t arrives at t + 1500, inside the second wait, and is refused
  // for its serial. That code earns no further attempt.
  EXPECT_EQ(result, STAT_E_SERIAL);
  ASSERT_EQ(serials.size(), 2u);
  EXPECT_EQ(serials[1] - serials[0], 1000u);
  EXPECT_EQ(table_, (GameCountMap{{"old", 1}}));
}

TEST_F(StatSocketTest, ASocketClosedDuringTheFirstAttemptIsNotAskedAgain) {
  open();
  serve([&](std::uint32_t) {
    socket_.Close();  // retired while the attempt waits on it
    return std::vector<FakeUdp::Incoming>{};
  });
  long result = 0;
  EXPECT_EQ(socket_.QueryRankRetry(table_, buffer_.data(), buffer_.size(), &result), 0);
  // A silent server would normally earn a repeat; the closed socket turns the result into
  // STAT_E_NOTINIT, and no second query goes out.
  EXPECT_EQ(result, STAT_E_NOTINIT);
  EXPECT_EQ(queries_sent(), 1u);
  // It was closed when the attempt let go of it, not under it.
  EXPECT_EQ(udp_.open_sockets(), 0);
  EXPECT_EQ(udp_.bad_closes(), 0);
}

}  // namespace
}  // namespace vx
