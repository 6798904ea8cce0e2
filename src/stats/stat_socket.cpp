#include "stats/stat_socket.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/platform.h"

namespace vx {

struct CStatSocket::Endpoint {
  SocketLibrary library;  // first in, last out: released after the socket is closed
  UdpSocket m_hSocket;
  Ipv4Address m_addrServer;
  std::atomic<bool> retired{false};
};

int CStatSocket::Open(const char* lpServerIp, int nPort) {
  // A repeated start: the previous socket and library reference go first.
  Close();
  auto endpoint = std::make_shared<Endpoint>();
  // The start's result is not examined: without the library the socket cannot be created.
  endpoint->library.start(2, 2);
  if (!endpoint->m_hSocket.open()) return 0;
  UdpPort* port = endpoint->m_hSocket.port();
  // The converted address is used as it comes: a text that is no address gives the "no
  // address" value, to which sends fail.
  endpoint->m_addrServer = {port->address_from_text(lpServerIp), static_cast<std::uint16_t>(nPort)};
  UdpHandle h = endpoint->m_hSocket.get();
  if (!port->set_receive_timeout(h, kSocketTimeout) || !port->set_send_timeout(h, kSocketTimeout))
    return 0;  // the endpoint closes its socket and releases the library as it goes
  std::lock_guard<std::mutex> lock(lock_);
  endpoint_ = std::move(endpoint);
  m_bInit.store(true, std::memory_order_release);
  return 1;
}

void CStatSocket::Close() {
  std::shared_ptr<Endpoint> old;
  {
    std::lock_guard<std::mutex> lock(lock_);
    m_bInit.store(false, std::memory_order_release);
    old = std::move(endpoint_);
    endpoint_.reset();
  }
  if (old) old->retired.store(true, std::memory_order_release);
}

std::shared_ptr<CStatSocket::Endpoint> CStatSocket::Current() const {
  std::lock_guard<std::mutex> lock(lock_);
  return endpoint_;
}

Ipv4Address CStatSocket::Server() const {
  auto endpoint = Current();
  return endpoint ? endpoint->m_addrServer : Ipv4Address{};
}

int CStatSocket::SendClick(const char* lpGameName, int nValue) {
  auto endpoint = Current();
  if (!endpoint || !lpGameName) return 0;
  std::array<unsigned char, kStatClickSize> datagram;
  if (!BuildClickReport(lpGameName, static_cast<std::uint32_t>(nValue), platform().clock->tick(),
                        &datagram))
    return 0;
  UdpPort* port = endpoint->m_hSocket.port();
  return port->send_to(endpoint->m_hSocket.get(), datagram.data(), datagram.size(),
                       endpoint->m_addrServer) < 0
             ? 0
             : 1;
}

long CStatSocket::RecvTimeout(Endpoint& endpoint, unsigned char* buffer, std::size_t size,
                              std::uint32_t timeout, Ipv4Address* from, bool* timed_out) {
  *timed_out = false;
  UdpPort* port = endpoint.m_hSocket.port();
  UdpHandle h = endpoint.m_hSocket.get();
  if (timeout) {
    switch (port->wait_readable(h, timeout)) {
      case UdpWait::kTimedOut:
        *timed_out = true;
        return -1;
      case UdpWait::kFailed:
        return -1;
      case UdpWait::kReadable:
        break;
    }
  }
  return port->receive_from(h, buffer, size, from);
}

long CStatSocket::RecvTimeout(unsigned char* buffer, std::size_t size, std::uint32_t timeout,
                              Ipv4Address* from, bool* timed_out) {
  *timed_out = false;
  auto endpoint = Current();
  if (!endpoint || !buffer) return -1;
  return RecvTimeout(*endpoint, buffer, size, timeout, from, timed_out);
}

long CStatSocket::QueryRank(GameCountMap& table, unsigned char* buffer, std::size_t size) {
  return QueryRank(Current().get(), table, buffer, size);
}

long CStatSocket::QueryRank(Endpoint* endpoint, GameCountMap& table, unsigned char* buffer,
                            std::size_t size) {
  if (!endpoint || endpoint->retired.load(std::memory_order_acquire)) return STAT_E_NOTINIT;
  if (!buffer) return kStatNoBuffer;
  std::memset(buffer, 0, size);

  ClockPort* clock = platform().clock;
  UdpPort* port = endpoint->m_hSocket.port();
  const UdpHandle h = endpoint->m_hSocket.get();
  const std::uint32_t serial = clock->tick();  // also the start of the wait
  const auto query = BuildStatQuery(serial);
  if (port->send_to(h, query.data(), query.size(), endpoint->m_addrServer) < 0) {
    long error = port->last_error();
    return error ? error : STAT_E_NOTINIT;
  }

  int errors = 0;
  for (;;) {
    const std::uint32_t elapsed = clock->tick() - serial;
    if (elapsed >= kReplyWait) return STAT_E_TIMEOUT;
    Ipv4Address from;
    bool timed_out = false;
    long n = RecvTimeout(*endpoint, buffer, size, kReplyWait - elapsed, &from, &timed_out);
    if (timed_out) return STAT_E_TIMEOUT;
    if (n < 0) {
      long error = port->last_error();
      if (++errors >= kMaxReceiveErrors) return error ? error : STAT_E_TIMEOUT;
      continue;
    }
    errors = 0;
    // A datagram from another machine is discarded. The port is not compared: a server may
    // answer from another socket of its own or through port translation; magic, serial and
    // checksum tell its reply.
    if (from.address != endpoint->m_addrServer.address) continue;
    return ReadRankReply(buffer, static_cast<std::size_t>(n), serial, &table);
  }
}

int CStatSocket::QueryRankRetry(GameCountMap& table, unsigned char* buffer, std::size_t size,
                                long* result) {
  return QueryRankRetry(Current(), table, buffer, size, result);
}

int CStatSocket::QueryRankRetry(const std::shared_ptr<Endpoint>& endpoint, GameCountMap& table,
                                unsigned char* buffer, std::size_t size, long* result) {
  long rc = QueryRank(endpoint.get(), table, buffer, size);
  // Only a time-out earns the second attempt; a retired endpoint ends it with STAT_E_NOTINIT.
  if (rc == STAT_E_TIMEOUT) rc = QueryRank(endpoint.get(), table, buffer, size);
  if (result) *result = rc;
  return rc == 0 ? 1 : 0;
}

}  // namespace vx
