/*
 * Carries IPv4 datagrams over BSD sockets while answering with Winsock error codes. A successful
 * startup must come before open; the other calls work on the returned handle, which is the plain
 * descriptor. Failing socket calls return a failure value and leave their code in a per-thread
 * variable, to be read through last_error on the same thread.
 */
#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace vx::posix {

class Udp final : public UdpPort {
 public:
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
  std::uint32_t address_from_text(const char* dotted) override;

 private:
  // Balance of startups and cleanups, atomic because threads may share the one port. Only open
  // consults it, and reaching 0 closes no socket.
  std::atomic<int> starts_{0};
};
namespace {

// A successful call does not reset this, so it means something only right after a failure.
thread_local long t_last_error = 0;

// The Winsock code of an errno value, so results read the same on both targets.
long wsa_code(int e) {
  switch (e) {
    case EINTR:
      return 10004;
    case EBADF:
    case ENOTSOCK:
      return udperr::kNotSocket;
    case EACCES:
    case EPERM:
      return 10013;
    case EFAULT:
      return 10014;
    case EINVAL:
      return 10022;
    case EMFILE:
    case ENFILE:
      return 10024;
    case EAGAIN:
      // The sockets block with time-outs set: a call that runs into one answers as Winsock's
      // blocking calls do.
      return udperr::kTimedOut;
    case EDESTADDRREQ:
      return 10039;
    case EMSGSIZE:
      return udperr::kMessageSize;
    case ENOPROTOOPT:
      return 10042;
    case EAFNOSUPPORT:
      return 10047;
    case EADDRINUSE:
      return 10048;
    case EADDRNOTAVAIL:
      return 10049;
    case ENETDOWN:
      return 10050;
    case ENETUNREACH:
      return 10051;
    case ECONNRESET:
      return udperr::kConnectionReset;
    case ENOBUFS:
    case ENOMEM:
      return 10055;
    case ETIMEDOUT:
      return udperr::kTimedOut;
    case ECONNREFUSED:
      return 10061;
    case EHOSTUNREACH:
      return 10065;
    default:
      return 10107;  // WSASYSCALLFAILURE
  }
}

void fail(int e) { t_last_error = wsa_code(e); }

int as_fd(UdpHandle h) { return static_cast<int>(h); }

bool set_timeout(UdpHandle socket, int option, std::uint32_t milliseconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(milliseconds / 1000);
  // The remainder goes into microseconds, which stay below one million: 2500 ms becomes 2 s and
  // 500000 us. A time-out of 0 means the socket waits without limit.
  tv.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
  if (setsockopt(as_fd(socket), SOL_SOCKET, option, &tv, sizeof tv) == 0) return true;
  fail(errno);
  return false;
}

}  // namespace

long Udp::startup(int major, int minor) {
  // The code is returned directly and not stored for last_error, and a refused version does not
  // count as a start.
  if (major < 1 || minor < 0) return 10092;  // WSAVERNOTSUPPORTED
  ++starts_;
  return 0;
}

void Udp::cleanup() {
  int n = starts_.load();
  // A failed exchange reloads `n`, so the test for zero is repeated on the fresh value. Surplus
  // cleanups thus cannot push the count below 0 and spoil a later startup.
  while (n > 0 && !starts_.compare_exchange_weak(n, n - 1)) {
  }
}

UdpHandle Udp::open() {
  if (starts_.load() == 0) {
    t_last_error = udperr::kNotInitialised;
    return kInvalidUdpHandle;
  }
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    fail(errno);
    return kInvalidUdpHandle;
  }
  return static_cast<UdpHandle>(fd);
}

bool Udp::set_receive_timeout(UdpHandle socket, std::uint32_t milliseconds) {
  return set_timeout(socket, SO_RCVTIMEO, milliseconds);
}

bool Udp::set_send_timeout(UdpHandle socket, std::uint32_t milliseconds) {
  return set_timeout(socket, SO_SNDTIMEO, milliseconds);
}

long Udp::send_to(UdpHandle socket, const void* data, std::size_t size, const Ipv4Address& to) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Ipv4Address holds port and address in host byte order; the socket structure needs network
  // order.
  addr.sin_port = htons(to.port);
  addr.sin_addr.s_addr = htonl(to.address);
  ssize_t n = ::sendto(as_fd(socket), data, size, MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  if (n < 0) {
    fail(errno);
    return -1;
  }
  return static_cast<long>(n);
}

UdpWait Udp::wait_readable(UdpHandle socket, std::uint32_t milliseconds) {
  using std::chrono::steady_clock;
  // The deadline is fixed once, so signals cannot stretch the wait: if a 500 ms wait is
  // interrupted after 200 ms, the next poll gets about 300 ms.
  const auto deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    pollfd p{as_fd(socket), POLLIN, 0};
    int n = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (n > 0) {
      // poll reports a closed or invalid descriptor as an event, not as an error of its own, so it
      // must be sorted out before answering readable.
      if (p.revents & POLLNVAL) {
        t_last_error = udperr::kNotSocket;
        return UdpWait::kFailed;
      }
      // A pending socket error also ends up here; the receive_from that follows then reports it.
      return UdpWait::kReadable;
    }
    // A time-out is told by the result alone; last_error keeps its earlier value.
    if (n == 0) return UdpWait::kTimedOut;
    if (errno != EINTR) {
      fail(errno);
      return UdpWait::kFailed;
    }
  }
}

long Udp::receive_from(UdpHandle socket, void* buffer, std::size_t size, Ipv4Address* from) {
  sockaddr_in addr{};
  socklen_t addr_size = sizeof addr;
  // MSG_TRUNC gives the datagram's whole length, so a datagram larger than the buffer fails as
  // it does with Winsock instead of arriving cut.
  ssize_t n = ::recvfrom(as_fd(socket), buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&addr),
                         &addr_size);
  if (n < 0) {
    fail(errno);
    return -1;
  }
  // With a 512-byte buffer and a 600-byte datagram, n is 600 and the call fails. The datagram is
  // already taken off the queue, so a retry with a larger buffer gets the next one.
  if (static_cast<std::size_t>(n) > size) {
    t_last_error = udperr::kMessageSize;
    return -1;
  }
  if (from) {
    *from = addr.sin_family == AF_INET
                ? Ipv4Address{ntohl(addr.sin_addr.s_addr), ntohs(addr.sin_port)}
                : Ipv4Address{};
  }
  // 0 is a valid result, an empty datagram; failure is -1.
  return static_cast<long>(n);
}

void Udp::close(UdpHandle socket) { ::close(as_fd(socket)); }

long Udp::last_error() { return t_last_error; }

std::uint32_t Udp::address_from_text(const char* dotted) {
  return ntohl(inet_addr(dotted ? dotted : ""));
}

}  // namespace vx::posix

namespace vx::native {

UdpPort& udp() {
  static posix::Udp port;
  return port;
}

}  // namespace vx::native
