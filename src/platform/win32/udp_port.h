// The Winsock 2 implementation of the UDP port.
#pragma once

#include "platform/udp.h"

namespace vx::win32 {

// Has no data members and no destructor of its own, so destroying it closes no socket and undoes
// no startup. Callers pair each successful open with close, and each successful startup with
// cleanup, since Winsock counts startups per process.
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

}  // namespace vx::win32
