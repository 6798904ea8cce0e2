/*
 * Simulates datagram sockets on a fake clock. send_to() records a datagram and hands it to the
 * server function, deliver() queues each answer with the tick it arrives at, wait_readable() moves
 * the clock until one is due, and receive_from() takes it out. open() works only while a startup()
 * has not been matched by a cleanup(). One mutex guards the state and is released while the server
 * function runs; error codes are kept per thread outside it.
 */
#include "doubles/fake_udp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "doubles/fake_clock.h"

namespace vx::test {
namespace {
// One value per thread, shared by every FakeUdp used on that thread. Successful calls leave it as
// it was.
thread_local long t_last_error = 0;
}

void FakeUdp::set(long* field, long error) {
  std::lock_guard<std::mutex> lock(mutex_);
  *field = error;
}

void FakeUdp::fail(long error) { t_last_error = error; }

std::uint32_t FakeUdp::now() const { return clock_ ? clock_->tick() : 0; }

std::deque<FakeUdp::Queued>::iterator FakeUdp::arrived(std::deque<Queued>& inbox,
                                                       std::uint32_t by) {
  return std::find_if(inbox.begin(), inbox.end(), [by](const Queued& q) {
    // The signed difference keeps the order right when the tick wraps: arrival 5 against a tick of
    // 0xFFFFFFF0 gives 21, so it has not arrived yet. This holds for distances below 2^31
    // milliseconds. Among datagrams already due, the first queued is taken, not the earliest to
    // arrive.
    return static_cast<std::int32_t>(q.arrival - by) <= 0;
  });
}

void FakeUdp::set_server(Server server) {
  std::lock_guard<std::mutex> lock(mutex_);
  server_ = std::move(server);
}

void FakeUdp::deliver(UdpHandle socket, Incoming datagram) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sockets_.find(socket);
  // Answers for a socket closed in the meantime are dropped.
  if (it == sockets_.end()) return;
  // Worked out before the datagram is moved from, since it needs the delay.
  std::uint32_t arrival = clock_ ? now() + datagram.delay : 0;
  it->second.inbox.push_back(Queued{std::move(datagram), arrival});
}

void FakeUdp::fail_receives(int count, long error) {
  std::lock_guard<std::mutex> lock(mutex_);
  receive_failures_ = count;
  receive_error_ = error;
}

std::vector<FakeUdp::Sent> FakeUdp::sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}
std::vector<std::uint32_t> FakeUdp::waits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waits_;
}
int FakeUdp::starts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return starts_;
}
int FakeUdp::cleanups() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cleanups_;
}
int FakeUdp::opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}
int FakeUdp::open_sockets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(sockets_.size());
}
int FakeUdp::bad_closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bad_closes_;
}
std::uint32_t FakeUdp::receive_timeout(UdpHandle socket) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sockets_.find(socket);
  return it == sockets_.end() ? 0 : it->second.rcvtimeo;
}
std::uint32_t FakeUdp::send_timeout(UdpHandle socket) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sockets_.find(socket);
  return it == sockets_.end() ? 0 : it->second.sndtimeo;
}
UdpHandle FakeUdp::last_socket() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

long FakeUdp::startup(int, int) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A scripted failure is returned directly, without touching last_error(), and does not count as
  // a start.
  if (startup_error_) return startup_error_;
  ++starts_;
  return 0;
}

void FakeUdp::cleanup() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++cleanups_;
  // An unmatched cleanup is counted above but cannot take starts_ below 0, so the next startup()
  // still makes open() work.
  if (starts_ > 0) --starts_;
}

UdpHandle FakeUdp::open() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A scripted error takes precedence over the missing startup.
  if (open_error_ || starts_ == 0) {
    fail(open_error_ ? open_error_ : udperr::kNotInitialised);
    return kInvalidUdpHandle;
  }
  UdpHandle h = next_++;
  // Indexing creates the socket with an empty inbox and both time-outs 0.
  sockets_[h];
  ++opens_;
  last_ = h;
  return h;
}

bool FakeUdp::set_receive_timeout(UdpHandle socket, std::uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sockets_.find(socket);
  if (it == sockets_.end() || rcvtimeo_error_) {
    fail(it == sockets_.end() ? udperr::kNotSocket : rcvtimeo_error_);
    return false;
  }
  it->second.rcvtimeo = milliseconds;
  return true;
}

bool FakeUdp::set_send_timeout(UdpHandle socket, std::uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sockets_.find(socket);
  if (it == sockets_.end() || sndtimeo_error_) {
    fail(it == sockets_.end() ? udperr::kNotSocket : sndtimeo_error_);
    return false;
  }
  it->second.sndtimeo = milliseconds;
  return true;
}

long FakeUdp::send_to(UdpHandle socket, const void* data, std::size_t size, const Ipv4Address& to) {
  Sent s;
  Server server;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failed send is neither recorded in sent_ nor shown to the server.
    if (!sockets_.count(socket) || send_error_) {
      fail(sockets_.count(socket) ? send_error_ : udperr::kNotSocket);
      return -1;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    s = Sent{socket, std::vector<unsigned char>(p, p + size), to};
    sent_.push_back(s);
    // The function is copied so that it can run after the lock is released: deliver() below takes
    // the same mutex, and the server may call this object itself.
    server = server_;
  }
  if (server) {
    for (Incoming& in : server(s)) deliver(socket, std::move(in));
  }
  return static_cast<long>(size);
}

UdpWait FakeUdp::wait_readable(UdpHandle socket, std::uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the checks, so waits that fail are listed too.
  waits_.push_back(milliseconds);
  auto it = sockets_.find(socket);
  if (it == sockets_.end() || wait_error_) {
    fail(it == sockets_.end() ? udperr::kNotSocket : wait_error_);
    return UdpWait::kFailed;
  }
  // Reports readable without using up a failure; the receive that follows does that and gets the
  // scripted error.
  if (receive_failures_ > 0) return UdpWait::kReadable;
  auto& inbox = it->second.inbox;
  const std::uint32_t start = now();
  if (arrived(inbox, start) != inbox.end()) return UdpWait::kReadable;
  if (!clock_) return UdpWait::kTimedOut;
  // The earliest arrival within the wait, if any.
  std::uint32_t first = 0;
  bool within = false;
  for (const Queued& q : inbox) {
    // Datagrams already due have returned above, so this is the time still to go. At tick 100, an
    // arrival at 130 and a wait of 50 give 30: the clock moves to 130 and the socket is readable.
    // An arrival exactly at the end, 150 here, counts as timed out, but is found by the next wait.
    std::uint32_t after = q.arrival - start;
    if (after < milliseconds && (!within || after < first)) {
      first = after;
      within = true;
    }
  }
  clock_->advance(within ? first : milliseconds);
  return within ? UdpWait::kReadable : UdpWait::kTimedOut;
}

long FakeUdp::receive_from(UdpHandle socket, void* buffer, std::size_t size, Ipv4Address* from) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sockets_.find(socket);
  if (it == sockets_.end()) {
    fail(udperr::kNotSocket);
    return -1;
  }
  // Queued datagrams are left in place and can be received once the scripted failures are used up.
  if (receive_failures_ > 0) {
    --receive_failures_;
    fail(receive_error_);
    return -1;
  }
  auto& inbox = it->second.inbox;
  // Receiving does not move the clock, so a datagram still on its way is not seen here, whatever
  // the socket's time-out.
  auto next = arrived(inbox, now());
  if (next == inbox.end()) {
    // A blocking receive that runs into the socket's own time-out.
    fail(udperr::kTimedOut);
    return -1;
  }
  Incoming in = std::move(next->datagram);
  inbox.erase(next);
  // The datagram has already left the inbox, so one too large for the buffer is lost and the next
  // receive gets the one after it. Nothing is written to the buffer.
  if (in.bytes.size() > size) {
    fail(udperr::kMessageSize);
    return -1;
  }
  std::memcpy(buffer, in.bytes.data(), in.bytes.size());
  if (from) *from = in.from;
  return static_cast<long>(in.bytes.size());
}

void FakeUdp::close(UdpHandle socket) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sockets_.erase(socket)) ++bad_closes_;
}

long FakeUdp::last_error() { return t_last_error; }

std::uint32_t FakeUdp::address_from_text(const char* dotted) {
  unsigned a, b, c, d;
  char tail;
  if (!dotted || std::sscanf(dotted, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 ||
      b > 255 || c > 255 || d > 255)
    return 0xFFFFFFFF;
  return a << 24 | b << 16 | c << 8 | d;
}

}  // namespace vx::test
