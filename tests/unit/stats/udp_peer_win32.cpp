/*
 * Implements the same loopback test peer on Winsock. Each peer makes its own library start before
 * it opens and binds its socket, and gives it back last. The recorded port stays zero when opening
 * or binding fails, which is how ok() tells.
 */
#include <windows.h>
#include <winsock2.h>

#include "unit/stats/udp_peer.h"

namespace vx::test {

struct UdpPeer::Impl {
  bool started = false;
  SOCKET s = INVALID_SOCKET;
  Ipv4Address address;
};

UdpPeer::UdpPeer(std::uint32_t address) : impl_(std::make_unique<Impl>()) {
  WSADATA data;
  // Remembered so that only a successful start is matched by a WSACleanup in the destructor.
  impl_->started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  impl_->s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  int size = sizeof a;
  if (impl_->s == INVALID_SOCKET ||
      bind(impl_->s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(impl_->s, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return;
  impl_->address = {address, ntohs(a.sin_port)};
}

UdpPeer::~UdpPeer() {
  // The socket is closed first, since closing it needs the library still started.
  if (impl_->s != INVALID_SOCKET) closesocket(impl_->s);
  if (impl_->started) WSACleanup();
}

bool UdpPeer::ok() const { return impl_->address.port != 0; }
Ipv4Address UdpPeer::address() const { return impl_->address; }

bool UdpPeer::receive(std::vector<unsigned char>* bytes, Ipv4Address* from, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(impl_->s, &set);
  // Split into seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
  timeval tv{milliseconds / 1000, (milliseconds % 1000) * 1000};
  // Winsock ignores the first argument. A time-out gives 0 and an error SOCKET_ERROR, and both
  // count as no datagram.
  if (select(0, &set, nullptr, nullptr, &tv) != 1) return false;
  bytes->assign(65536, 0);
  sockaddr_in a{};
  int size = sizeof a;
  int n = recvfrom(impl_->s, reinterpret_cast<char*>(bytes->data()),
                   static_cast<int>(bytes->size()), 0, reinterpret_cast<sockaddr*>(&a), &size);
  if (n == SOCKET_ERROR) return false;
  bytes->resize(static_cast<std::size_t>(n));
  *from = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
  return true;
}

bool UdpPeer::send(const std::vector<unsigned char>& bytes, const Ipv4Address& to) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(to.port);
  a.sin_addr.s_addr = htonl(to.address);
  return sendto(impl_->s, reinterpret_cast<const char*>(bytes.data()),
                static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr*>(&a),
                sizeof a) == static_cast<int>(bytes.size());
}

}  // namespace vx::test
