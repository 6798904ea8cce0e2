// The BSD sockets implementation of the UDP port. It keeps the socket library's rules: a
// socket opens only while the library is started, and errors are reported as WSA codes.
#pragma once

#include <atomic>

#include "platform/udp.h"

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
  std::atomic<int> starts_{0};
};

}  // namespace vx::posix
