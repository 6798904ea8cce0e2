/*
 * Implements the loopback test peer on BSD sockets. The constructor opens and binds a datagram
 * socket and records the port the system chose; a nonzero port marks the peer as usable, so a test
 * checks ok() before it sends or receives. Addresses and ports are kept in host byte order and
 * converted around the socket calls.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "unit/stats/udp_peer.h"

namespace vx::test {

struct UdpPeer::Impl {
  int fd = -1;
  Ipv4Address address;
};

UdpPeer::UdpPeer(std::uint32_t address) : impl_(std::make_unique<Impl>()) {
  impl_->fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  // The zeroed port asks bind for a free one, which getsockname then reads back into a.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  socklen_t size = sizeof a;
  if (impl_->fd < 0 || ::bind(impl_->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    return;
  impl_->address = {address, ntohs(a.sin_port)};
}

UdpPeer::~UdpPeer() {
  if (impl_->fd >= 0) ::close(impl_->fd);
}

bool UdpPeer::ok() const { return impl_->address.port != 0; }
Ipv4Address UdpPeer::address() const { return impl_->address; }

bool UdpPeer::receive(std::vector<unsigned char>* bytes, Ipv4Address* from, int milliseconds) {
  pollfd p{impl_->fd, POLLIN, 0};
  if (::poll(&p, 1, milliseconds) != 1) return false;
  // Larger than any UDP payload, so nothing is cut; an empty datagram still counts as received.
  bytes->assign(65536, 0);
  sockaddr_in a{};
  socklen_t size = sizeof a;
  ssize_t n = ::recvfrom(impl_->fd, bytes->data(), bytes->size(), 0,
                         reinterpret_cast<sockaddr*>(&a), &size);
  if (n < 0) return false;
  bytes->resize(static_cast<std::size_t>(n));
  *from = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
  return true;
}

bool UdpPeer::send(const std::vector<unsigned char>& bytes, const Ipv4Address& to) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(to.port);
  a.sin_addr.s_addr = htonl(to.address);
  return ::sendto(impl_->fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a),
                  sizeof a) == static_cast<ssize_t>(bytes.size());
}

}  // namespace vx::test
