// The target's real UDP port on loopback (BSD sockets natively, Winsock under Wine), and one
// popularity query through it to a peer that plays the server.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "doubles/joining_threads.h"
#include "platform/platform.h"
#include "platform/udp.h"
#include "stats/game_stat.h"
#include "unit/stats/stat_fixture.h"
#include "unit/stats/udp_peer.h"

namespace vx {
namespace {

using test::Bytes;

constexpr std::uint32_t kLoopback = 0x7F000001;

UdpPort& port() { return *native_platform().udp; }

TEST(UdpPort, NoSocketOpensBeforeTheLibraryIsStarted) {
  EXPECT_EQ(port().open(), kInvalidUdpHandle);
  EXPECT_EQ(port().last_error(), udperr::kNotInitialised);
}

TEST(UdpPort, DottedAddressesConvertAsTheSocketLibraryConvertsThem) {
  struct Case {
    const char* text;
    std::uint32_t address;
  } cases[] = {
      {"127.0.0.1", kLoopback},       {"10.1.2.3", 0x0A010203},  {"192.168.0.254", 0xC0A800FE},
      {"not an address", 0xFFFFFFFF}, {"1.2.3.4.5", 0xFFFFFFFF}, {"256.1.1.1", 0xFFFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(port().address_from_text(c.text), c.address) << c.text;
}

class UdpPortLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.ok());
    ASSERT_EQ(library_.start(2, 2), 0);
    ASSERT_TRUE(socket_.open());
  }
  test::UdpPeer peer_;
  SocketLibrary library_;
  UdpSocket socket_;
};

TEST_F(UdpPortLoopback, ADatagramGoesOutAndTheAnswerComesBackWithItsSource) {
  const UdpHandle h = socket_.get();
  EXPECT_TRUE(port().set_receive_timeout(h, 1000));
  EXPECT_TRUE(port().set_send_timeout(h, 1000));
  const Bytes hello = {'h', 'e', 'l', 'l', 'o', 0, 0xFF};
  ASSERT_EQ(port().send_to(h, hello.data(), hello.size(), peer_.address()), 7);
  Bytes got;
  Ipv4Address client;
  ASSERT_TRUE(peer_.receive(&got, &client, 5000));
  EXPECT_EQ(got, hello);
  EXPECT_EQ(client.address, kLoopback);

  // Nothing yet: the wait runs out.
  EXPECT_EQ(port().wait_readable(h, 50), UdpWait::kTimedOut);
  const Bytes answer(300, 0x5A);
  ASSERT_TRUE(peer_.send(answer, client));
  ASSERT_EQ(port().wait_readable(h, 5000), UdpWait::kReadable);
  Bytes buffer(1000, 0);
  Ipv4Address from;
  ASSERT_EQ(port().receive_from(h, buffer.data(), buffer.size(), &from), 300);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 300), answer);
  EXPECT_EQ(from, peer_.address());

  // A datagram larger than the buffer fails the receive instead of arriving cut.
  ASSERT_TRUE(peer_.send(answer, client));
  ASSERT_EQ(port().wait_readable(h, 5000), UdpWait::kReadable);
  EXPECT_EQ(port().receive_from(h, buffer.data(), 100, &from), -1);
  EXPECT_EQ(port().last_error(), udperr::kMessageSize);
}

TEST_F(UdpPortLoopback, AReceiveThatRunsIntoItsTimeOutAnswersTheTimeOutCode) {
  const UdpHandle h = socket_.get();
  ASSERT_TRUE(port().set_receive_timeout(h, 50));
  ASSERT_EQ(port().send_to(h, "x", 1, peer_.address()), 1);  // gives the socket its own port
  Bytes buffer(100, 0);
  Ipv4Address from;
  EXPECT_EQ(port().receive_from(h, buffer.data(), buffer.size(), &from), -1);
  EXPECT_EQ(port().last_error(), udperr::kTimedOut);
}

// The server's reply is taken from any port of its address: from the socket the query went to,
// and from another socket of the server (a separate sending socket, or port translation on the
// way). A reply from another address comes first each time and is discarded.
TEST_F(UdpPortLoopback, AQueryThroughTheRealSocketsFillsTheTable) {
  test::UdpPeer other_socket;
  test::UdpPeer stranger(0x7F000002);
  ASSERT_TRUE(other_socket.ok());
  ASSERT_TRUE(stranger.ok());
  ASSERT_NE(other_socket.address().port, peer_.address().port);
  // Wine binds a socket bound to one address of an interface to the whole interface, so its
  // datagrams leave from the interface's first address (127.0.0.1): there the stranger cannot
  // be made, and only the server's two sockets answer.
  Bytes probe;
  Ipv4Address seen;
  ASSERT_TRUE(stranger.send({1}, peer_.address()));
  ASSERT_TRUE(peer_.receive(&probe, &seen, 5000));
  const bool stranger_elsewhere = seen.address == 0x7F000002;
#ifndef _WIN32
  ASSERT_TRUE(stranger_elsewhere);
#endif
  for (test::UdpPeer* answerer : {&peer_, &other_socket}) {
    SCOPED_TRACE(answerer == &peer_ ? "the queried socket answers" : "another socket answers");
    test::JoiningThreads threads;
    ScopedPlatform ports{Platform{.threads = &threads}};
    CGameStat stat;
    ASSERT_EQ(stat.Init("127.0.0.1", peer_.address().port), 1);
    ASSERT_EQ(stat.StartQuery(), 1);
    Bytes query;
    Ipv4Address client;
    ASSERT_TRUE(peer_.receive(&query, &client, 5000));
    ASSERT_EQ(query.size(), 20u);
    EXPECT_EQ(test::get32(query, 0), 0x474D544Au);
    const std::uint32_t serial = test::get32(query, 12);
    if (stranger_elsewhere) {
      ASSERT_TRUE(stranger.send(test::reply(serial, {{"Forged", 1}}), client));
    }
    ASSERT_TRUE(answerer->send(test::reply(serial, {{"\xD3\xCE\xCF\xB7", 12}}), client));
    threads.join_all();
    EXPECT_TRUE(stat.IsReady());
    EXPECT_EQ(stat.GetGameCount("\xD3\xCE\xCF\xB7"), 12u);
    EXPECT_EQ(stat.GetGameCount("Forged"), 0u);

    ASSERT_EQ(stat.ReportClick("Alpha", 1), 1);
    Bytes click;
    ASSERT_TRUE(peer_.receive(&click, &client, 5000));
    EXPECT_EQ(click.size(), 88u);
    stat.Free();
  }
}

}  // namespace
}  // namespace vx
