// A scriptable socket library for the UDP port. A server function sees every datagram sent
// and answers with datagrams for the sending socket, each arriving at once or a number of
// milliseconds later on the fake clock. Waits never block: a wait moves the fake clock to the
// arrival of the next datagram when it comes within the wait, and otherwise by the whole
// time-out (without a clock every datagram arrives at once and an empty wait runs out at
// once). Starts, cleanups, opens, closes, options, sends and waits are recorded; a failure of
// every call can be scripted.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/udp.h"

namespace vx::test {

class FakeClock;

class FakeUdp final : public UdpPort {
 public:
  struct Sent {
    UdpHandle socket = kInvalidUdpHandle;
    std::vector<unsigned char> bytes;
    Ipv4Address to;
  };
  struct Incoming {
    std::vector<unsigned char> bytes;
    Ipv4Address from;
    std::uint32_t delay = 0;  // milliseconds from its delivery to its arrival
  };
  using Server = std::function<std::vector<Incoming>(const Sent&)>;

  explicit FakeUdp(FakeClock* clock = nullptr) : clock_(clock) {}

  void set_server(Server server);
  // Queues a datagram for a socket, as if it had just arrived.
  void deliver(UdpHandle socket, Incoming datagram);

  // Scripted failures; an error of 0 clears the failure.
  void fail_startup(long error) { set(&startup_error_, error); }
  void fail_open(long error) { set(&open_error_, error); }
  void fail_receive_timeout(long error) { set(&rcvtimeo_error_, error); }
  void fail_send_timeout(long error) { set(&sndtimeo_error_, error); }
  void fail_sends(long error) { set(&send_error_, error); }
  void fail_waits(long error) { set(&wait_error_, error); }
  // The next `count` receives fail with `error`; the socket reads readable for them.
  void fail_receives(int count, long error);

  std::vector<Sent> sent() const;
  std::vector<std::uint32_t> waits() const;  // the time-outs of every wait, in order
  int starts() const;                        // successful starts not yet cleaned up
  int cleanups() const;                      // every cleanup, also unmatched ones
  int opens() const;                         // sockets opened
  int open_sockets() const;                  // opened and not yet closed
  int bad_closes() const;                    // closes of a handle that was not open
  std::uint32_t receive_timeout(UdpHandle socket) const;
  std::uint32_t send_timeout(UdpHandle socket) const;
  // The most recently opened socket.
  UdpHandle last_socket() const;

  long startup(int major, int minor) override;
  void cleanup() override;
  UdpHandle open() override;
  bool set_receive_timeout(UdpHandle socket, std::uint32_t milliseconds) override;
  bool set_send_timeout(UdpHandle socket, std::uint32_t milliseconds) override;
  long send_to(UdpHandle socket, const void* data, std::size_t size,
               const Ipv4Address& to) override;
  UdpWait wait_readable(UdpHandle socket, std::uint32_t milliseconds) override;
  long receive_from(UdpHandle socket, void* buffer, std::size_t size, Ipv4Address* from) override;
  void close(UdpHandle socket) override;
  long last_error() override;
  // Dotted quads only ("a.b.c.d", each 0-255); anything else is 0xFFFFFFFF.
  std::uint32_t address_from_text(const char* dotted) override;

 private:
  struct Queued {
    Incoming datagram;
    std::uint32_t arrival = 0;  // the tick it arrives at
  };
  struct Socket {
    std::deque<Queued> inbox;
    std::uint32_t rcvtimeo = 0, sndtimeo = 0;
  };
  void set(long* field, long error);
  void fail(long error);
  std::uint32_t now() const;
  // The first datagram that has arrived by `by`, or end().
  static std::deque<Queued>::iterator arrived(std::deque<Queued>& inbox, std::uint32_t by);

  mutable std::mutex mutex_;
  FakeClock* clock_;
  Server server_;
  std::map<UdpHandle, Socket> sockets_;
  UdpHandle next_ = 0x300;
  UdpHandle last_ = kInvalidUdpHandle;
  long startup_error_ = 0, open_error_ = 0, rcvtimeo_error_ = 0, sndtimeo_error_ = 0;
  long send_error_ = 0, wait_error_ = 0;
  int receive_failures_ = 0;
  long receive_error_ = 0;
  std::vector<Sent> sent_;
  std::vector<std::uint32_t> waits_;
  int starts_ = 0, cleanups_ = 0, opens_ = 0, bad_closes_ = 0;
};

}  // namespace vx::test
