// UDP over IPv4: datagram sockets of the socket library (Winsock 2 on Win32, BSD sockets
// natively). Addresses and ports are in host byte order here; the implementation converts.
// Error codes are the socket library's own (WSA codes; the native build maps its errno values
// to them), read with last_error() on the thread that made the failing call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace vx {

using UdpHandle = std::uintptr_t;
constexpr UdpHandle kInvalidUdpHandle = ~UdpHandle{0};  // INVALID_SOCKET

// An IPv4 socket address: 127.0.0.1 is 0x7F000001.
struct Ipv4Address {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  friend bool operator==(const Ipv4Address& a, const Ipv4Address& b) {
    return a.address == b.address && a.port == b.port;
  }
  friend bool operator!=(const Ipv4Address& a, const Ipv4Address& b) { return !(a == b); }
};

enum class UdpWait { kReadable, kTimedOut, kFailed };

// Socket library error codes the system's code names.
namespace udperr {
constexpr long kNotInitialised = 10093;   // WSANOTINITIALISED
constexpr long kNotSocket = 10038;        // WSAENOTSOCK
constexpr long kMessageSize = 10040;      // WSAEMSGSIZE
constexpr long kConnectionReset = 10054;  // WSAECONNRESET: an earlier datagram was refused
constexpr long kWouldBlock = 10035;       // WSAEWOULDBLOCK
constexpr long kTimedOut = 10060;         // WSAETIMEDOUT
}  // namespace udperr

class UdpPort {
 public:
  virtual ~UdpPort() = default;
  // Starts the socket library asking for version `major`.`minor`; 0 or its error code. Every
  // successful start is matched by one cleanup().
  virtual long startup(int major, int minor) = 0;
  virtual void cleanup() = 0;
  // A UDP socket (IPv4, datagram, default protocol); kInvalidUdpHandle on failure.
  virtual UdpHandle open() = 0;
  // The socket's receive and send time-outs; false on failure.
  virtual bool set_receive_timeout(UdpHandle socket, std::uint32_t milliseconds) = 0;
  virtual bool set_send_timeout(UdpHandle socket, std::uint32_t milliseconds) = 0;
  // Sends one datagram; the number of bytes sent or -1.
  virtual long send_to(UdpHandle socket, const void* data, std::size_t size,
                       const Ipv4Address& to) = 0;
  // Waits until the socket is readable or the time passes.
  virtual UdpWait wait_readable(UdpHandle socket, std::uint32_t milliseconds) = 0;
  // Receives one datagram (up to `size` bytes) and its source; the bytes received or -1.
  virtual long receive_from(UdpHandle socket, void* buffer, std::size_t size,
                            Ipv4Address* from) = 0;
  virtual void close(UdpHandle socket) = 0;
  virtual long last_error() = 0;
  // The address of a dotted IPv4 text, as the socket library converts it (0xFFFFFFFF, the
  // "no address" value, when it is not one).
  virtual std::uint32_t address_from_text(const char* dotted) = 0;
};

// One successful start of the socket library, undone when it goes. A start that failed is
// never undone, so the owner never releases a reference another part of the process holds.
class SocketLibrary {
 public:
  SocketLibrary() = default;
  ~SocketLibrary() { reset(); }
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;

  // 0 or the start's error code.
  long start(int major, int minor) {
    reset();
    UdpPort* port = platform().udp;
    long rc = port->startup(major, minor);
    if (rc == 0) port_ = port;
    return rc;
  }
  bool started() const { return port_ != nullptr; }
  void reset() {
    if (port_) port_->cleanup();
    port_ = nullptr;
  }

 private:
  UdpPort* port_ = nullptr;
};

// A UDP socket closed when it goes.
class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket() { reset(); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Opens a new socket (closing the one held); false on failure.
  bool open() {
    reset();
    port_ = platform().udp;
    h_ = port_->open();
    return valid();
  }
  bool valid() const { return h_ != kInvalidUdpHandle; }
  UdpHandle get() const { return h_; }
  UdpPort* port() const { return port_; }
  void reset() {
    if (valid()) port_->close(h_);
    h_ = kInvalidUdpHandle;
  }

 private:
  UdpPort* port_ = nullptr;
  UdpHandle h_ = kInvalidUdpHandle;
};

}  // namespace vx
