// CStatSocket: the client's UDP endpoint towards the statistics server. It sends click reports
// and runs popularity queries (one attempt, or one repeat after a time-out).
//
// The socket, the server address and the socket library reference it was opened with form one
// endpoint, shared by the threads using it. Opening again or closing retires the endpoint at
// once; its socket is closed when the last thread using it lets go (a worker's wait ends within
// a second), so a handle is never closed under a thread that still waits on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/udp.h"
#include "stats/stat_packet.h"

namespace vx {

class CStatSocket {
 public:
  // How long an attempt waits for its reply, foreign datagrams and receive errors included.
  static constexpr std::uint32_t kReplyWait = 1000;
  // Receive errors in a row that end an attempt.
  static constexpr int kMaxReceiveErrors = 8;
  // The socket's own receive and send time-outs.
  static constexpr std::uint32_t kSocketTimeout = 1000;

  CStatSocket() = default;
  ~CStatSocket() { Close(); }
  CStatSocket(const CStatSocket&) = delete;
  CStatSocket& operator=(const CStatSocket&) = delete;

  // Closes the endpoint held, then starts the socket library (version 2.2), opens a UDP
  // socket for the server at the dotted address and port and sets both time-outs. 1 when the
  // socket is open; 0 (nothing left open) otherwise.
  int Open(const char* lpServerIp, int nPort);
  // Retires the endpoint (its socket closes and its library reference goes once no thread uses
  // it) and clears m_bInit.
  void Close();
  bool IsInit() const { return m_bInit.load(std::memory_order_acquire); }
  // The server's address and port while open.
  Ipv4Address Server() const;

  // Sends a click report: 1 when it was sent, 0 when the socket is not open, the name is null
  // or longer than 64 bytes, or the send failed.
  int SendClick(const char* lpGameName, int nValue);

  // One attempt: 0 (table replaced), STAT_E_NOTINIT, kStatNoBuffer, the send's error code,
  // STAT_E_TIMEOUT, STAT_E_SERIAL, STAT_E_CHECK, or the receive's error code after
  // kMaxReceiveErrors failed receives in a row. `buffer` holds `size` bytes. Datagrams from
  // another address than the server's are discarded; any port of the server's address may
  // answer.
  long QueryRank(GameCountMap& table, unsigned char* buffer, std::size_t size);
  // QueryRank, and once more on the same endpoint after a time-out: 1 on success, else 0.
  // `result`, when given, receives the last attempt's code.
  int QueryRankRetry(GameCountMap& table, unsigned char* buffer, std::size_t size,
                     long* result = nullptr);

  // The socket as it is open now, held for one query: a query that took it keeps asking that
  // socket, whatever a later Open or Close does to the object.
  struct Endpoint;
  std::shared_ptr<Endpoint> Current() const;
  // QueryRankRetry on a socket taken before.
  int QueryRankRetry(const std::shared_ptr<Endpoint>& endpoint, GameCountMap& table,
                     unsigned char* buffer, std::size_t size, long* result = nullptr);

  // Waits up to `timeout` ms (none when 0) for a datagram and receives it with its source. The
  // bytes received, or -1 for a time-out (`timed_out` set) or a socket error.
  long RecvTimeout(unsigned char* buffer, std::size_t size, std::uint32_t timeout,
                   Ipv4Address* from, bool* timed_out);

  static int CheckPacket(const unsigned char* buffer, std::size_t received) {
    return vx::CheckPacket(buffer, received);
  }

 private:
  long QueryRank(Endpoint* endpoint, GameCountMap& table, unsigned char* buffer, std::size_t size);
  static long RecvTimeout(Endpoint& endpoint, unsigned char* buffer, std::size_t size,
                          std::uint32_t timeout, Ipv4Address* from, bool* timed_out);

  mutable std::mutex lock_;
  std::shared_ptr<Endpoint> endpoint_;  // the socket and the server's address
  std::atomic<bool> m_bInit{false};
};

}  // namespace vx
