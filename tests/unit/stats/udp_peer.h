// The other end of a loopback UDP exchange for tests of the real UDP port, written directly on
// the target's own sockets: bound to 127.0.0.1 (or another loopback address, such as 127.0.0.2)
// on a port the system chooses.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/udp.h"

namespace vx::test {

class UdpPeer {
 public:
  explicit UdpPeer(std::uint32_t address = 0x7F000001);
  ~UdpPeer();
  UdpPeer(const UdpPeer&) = delete;
  UdpPeer& operator=(const UdpPeer&) = delete;

  bool ok() const;
  Ipv4Address address() const;  // the bound address and port
  // One datagram within `milliseconds`; false when none came.
  bool receive(std::vector<unsigned char>* bytes, Ipv4Address* from, int milliseconds);
  bool send(const std::vector<unsigned char>& bytes, const Ipv4Address& to);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::test
