/*
 * Carries UDP datagrams over Winsock behind the UdpPort interface, reached through one shared
 * object that udp() returns. Startup must succeed before a socket is opened, and cleanup comes
 * after the last close. In between, callers set timeouts, send, wait for readability and receive.
 * Addresses and ports cross the interface in host byte order and are swapped here. The object
 * stores no sockets, so the caller keeps each handle and closes it.
 */
#include "platform/udp.h"

#include <windows.h>
#include <winsock2.h>

namespace vx::win32 {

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
};
namespace {

SOCKET as_socket(UdpHandle h) { return static_cast<SOCKET>(h); }

// Winsock expects network order: port 5321 (0x14C9) must lie in memory as bytes 14 C9, which htons
// ensures on a little-endian machine.
sockaddr_in to_sockaddr(const Ipv4Address& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = htons(a.port);
  s.sin_addr.s_addr = htonl(a.address);
  return s;
}

bool set_timeout(UdpHandle socket, int option, std::uint32_t milliseconds) {
  // Winsock takes these timeouts as a DWORD of milliseconds, not a timeval; 0 means wait without
  // limit.
  DWORD value = milliseconds;
  return setsockopt(as_socket(socket), SOL_SOCKET, option, reinterpret_cast<const char*>(&value),
                    sizeof value) == 0;
}

}  // namespace

long Udp::startup(int major, int minor) {
  WSADATA data;
  // The result is the error code itself, 0 on success; last_error is not the way to read a failed
  // startup.
  return WSAStartup(MAKEWORD(major, minor), &data);
}

void Udp::cleanup() { WSACleanup(); }

UdpHandle Udp::open() { return static_cast<UdpHandle>(socket(AF_INET, SOCK_DGRAM, 0)); }

bool Udp::set_receive_timeout(UdpHandle socket, std::uint32_t milliseconds) {
  return set_timeout(socket, SO_RCVTIMEO, milliseconds);
}

bool Udp::set_send_timeout(UdpHandle socket, std::uint32_t milliseconds) {
  return set_timeout(socket, SO_SNDTIMEO, milliseconds);
}

long Udp::send_to(UdpHandle socket, const void* data, std::size_t size, const Ipv4Address& to) {
  sockaddr_in addr = to_sockaddr(to);
  int n = sendto(as_socket(socket), static_cast<const char*>(data), static_cast<int>(size), 0,
                 reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  return n == SOCKET_ERROR ? -1 : n;
}

UdpWait Udp::wait_readable(UdpHandle socket, std::uint32_t milliseconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(as_socket(socket), &readable);
  timeval tv;
  tv.tv_sec = static_cast<long>(milliseconds / 1000);
  // The remainder becomes microseconds: 1500 ms gives 1 s and 500000 us. Zero milliseconds makes
  // select poll and return at once.
  tv.tv_usec = static_cast<long>(milliseconds % 1000) * 1000;
  // Winsock ignores the first argument, so 0 is fine here.
  int n = select(0, &readable, nullptr, nullptr, &tv);
  if (n == SOCKET_ERROR) return UdpWait::kFailed;
  return n == 0 ? UdpWait::kTimedOut : UdpWait::kReadable;
}

long Udp::receive_from(UdpHandle socket, void* buffer, std::size_t size, Ipv4Address* from) {
  sockaddr_in addr{};
  int addr_size = sizeof addr;
  int n = recvfrom(as_socket(socket), static_cast<char*>(buffer), static_cast<int>(size), 0,
                   reinterpret_cast<sockaddr*>(&addr), &addr_size);
  // A datagram larger than the buffer also ends here, as Winsock reports it as an error; a result
  // of 0 is an empty datagram.
  if (n == SOCKET_ERROR) return -1;
  if (from) {
    *from = addr.sin_family == AF_INET
                ? Ipv4Address{ntohl(addr.sin_addr.s_addr), ntohs(addr.sin_port)}
                : Ipv4Address{};
  }
  return n;
}

void Udp::close(UdpHandle socket) { closesocket(as_socket(socket)); }

// The code is kept per thread, so read it on the failing thread before another Winsock call
// replaces it.
long Udp::last_error() { return WSAGetLastError(); }

std::uint32_t Udp::address_from_text(const char* dotted) {
  // Malformed text yields 0xFFFFFFFF, which the byte swap leaves unchanged and which equals the
  // broadcast address.
  return ntohl(inet_addr(dotted ? dotted : ""));
}

}  // namespace vx::win32

namespace vx::native {

UdpPort& udp() {
  static win32::Udp port;
  return port;
}

}  // namespace vx::native
