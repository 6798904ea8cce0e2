// A stand-in for the café's statistics server: answers popularity queries with a table of
// game counts and logs every datagram it receives, one line each:
//   ready port=<n>
//   stranger from=<a.b.c.d>:<port>          (foreign mode, once for each stranger that binds)
//   query serial=<hex> from=<a.b.c.d>:<port>
//   click value=<n> name="<name bytes as sent>" name_bytes=<n>
//   invalid bytes=<n> reason=<why>
// The name is written as its raw bytes (GBK), so the log reads as GBK text.
//
//   statsd.exe [--port N] [--table FILE] [--mode MODE] [--delay MS] [--log FILE]
//              [--ready-event NAME] [--lifetime MS] [--count-clicks 1]
//
// It runs until it is stopped, unless --lifetime MS asks it to end MS milliseconds after its
// start, with exit code 0.
// --port 0 (the default) lets the system choose the port; it is logged. The table file holds
// one "<count> <name>" per line, sent in that order (duplicates too). MODE is how queries are
// answered:
//   normal     at once
//   silent     never
//   late       after --delay ms (1500 unless told), past the client's one-second wait
//   serial     with the serial of another request
//   magic, protocol, checksum   with that field wrong
//   truncated  with its last record cut short (the header states the whole length)
//   foreign    from another port and from 127.0.0.2 first (every count 999), then properly
// --count-clicks 1 makes it keep its counts as the café's server does: a click report adds its
// value to the game's count (a name not in the table joins it at the end), so that a later
// query answers the raised counts.
#include <windows.h>
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Options {
  unsigned port = 0;
  std::string table;
  std::string mode = "normal";
  DWORD delay = 1500;
  std::string log;
  std::string ready_event;
  bool timed = false;  // --lifetime given
  DWORD lifetime = 0;
  bool count_clicks = false;
};

void log_line(const Options& o, const std::string& line) {
  FILE* f = o.log.empty() ? stdout : std::fopen(o.log.c_str(), "ab");
  if (!f) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
  if (f == stdout) {
    std::fflush(f);
  } else {
    std::fclose(f);
  }
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      std::fprintf(stderr, "statsd: %s needs a value\n", a.c_str());
      return false;
    }
    ++i;
    if (a == "--port") {
      o->port = std::strtoul(v, nullptr, 0);
    } else if (a == "--table") {
      o->table = v;
    } else if (a == "--mode") {
      o->mode = v;
    } else if (a == "--delay") {
      o->delay = std::strtoul(v, nullptr, 0);
    } else if (a == "--log") {
      o->log = v;
    } else if (a == "--ready-event") {
      o->ready_event = v;
    } else if (a == "--lifetime") {
      o->timed = true;
      o->lifetime = std::strtoul(v, nullptr, 0);
    } else if (a == "--count-clicks") {
      o->count_clicks = std::strtoul(v, nullptr, 0) != 0;
    } else {
      std::fprintf(stderr, "statsd: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::uint32_t>> read_table(const std::string& path) {
  std::vector<std::pair<std::string, std::uint32_t>> rows;
  FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!f) return rows;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    std::size_t blank = s.find(' ');
    if (blank == std::string::npos) continue;
    rows.push_back({s.substr(blank + 1), std::strtoul(s.substr(0, blank).c_str(), nullptr, 0)});
  }
  std::fclose(f);
  return rows;
}

void count_click(std::vector<std::pair<std::string, std::uint32_t>>* rows, const std::string& name,
                 std::uint32_t value) {
  for (auto& row : *rows) {
    if (row.first == name) {
      row.second += value;
      return;
    }
  }
  rows->push_back({name, value});
}

// The word sum of the datagram with bytes 16 to 19 as zero, an odd last byte by itself.
std::uint32_t checksum(const Bytes& d) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < d.size(); i += 2) {
    std::uint32_t lo = (i >= 16 && i < 20) ? 0 : d[i];
    std::uint32_t hi = (i + 1 >= d.size() || (i + 1 >= 16 && i + 1 < 20)) ? 0 : d[i + 1];
    sum += lo | hi << 8;
  }
  return sum;
}

Bytes make_reply(std::uint32_t serial,
                 const std::vector<std::pair<std::string, std::uint32_t>>& rows,
                 const std::string& mode, std::uint32_t forced_count) {
  Bytes d(24 + 68 * rows.size(), 0);
  const unsigned char magic[4] = {0x4A, 0x54, 0x4D, 0x47};
  const unsigned char letters[4] = {'D', 'I', 'D', 'U'};
  std::memcpy(d.data(), mode == "magic" ? letters : magic, 4);
  vx::store_le16(d.data() + 4, mode == "protocol" ? 0x1002 : 0x1001);
  vx::store_le16(d.data() + 6, 0x0200);
  vx::store_le32(d.data() + 8, static_cast<std::uint32_t>(4 + 68 * rows.size()));
  vx::store_le32(d.data() + 12, mode == "serial" ? serial - 1 : serial);
  vx::store_le32(d.data() + 20, static_cast<std::uint32_t>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    unsigned char* r = d.data() + 24 + 68 * i;
    vx::store_le32(r, forced_count ? forced_count : rows[i].second);
    std::memcpy(r + 4, rows[i].first.data(), rows[i].first.size() < 63 ? rows[i].first.size() : 63);
  }
  std::uint32_t sum = checksum(d);
  vx::store_le32(d.data() + 16, mode == "checksum" ? sum + 1 : sum);
  if (mode == "truncated") d.resize(d.size() > 34 ? d.size() - 10 : 20);
  return d;
}

SOCKET bound_socket(std::uint32_t address, unsigned port, unsigned* bound_port) {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  a.sin_addr.s_addr = htonl(address);
  int size = sizeof a;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  if (bound_port) *bound_port = ntohs(a.sin_port);
  return s;
}

void send_to(SOCKET s, const Bytes& d, const sockaddr_in& to) {
  sendto(s, reinterpret_cast<const char*>(d.data()), static_cast<int>(d.size()), 0,
         reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

std::string address_text(const sockaddr_in& a) {
  std::uint32_t v = ntohl(a.sin_addr.s_addr);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", v >> 24, (v >> 16) & 255, (v >> 8) & 255,
                v & 255, ntohs(a.sin_port));
  return text;
}

// Why a datagram is not a valid request, or empty when it is.
std::string invalid_reason(const Bytes& d) {
  if (d.size() < 20) return "short";
  std::uint64_t length = std::uint64_t{vx::load_le32(d.data() + 8)} + 20;
  if (length > d.size()) return "length";
  if (vx::load_le32(d.data()) != 0x474D544A) return "magic";
  if (vx::load_le16(d.data() + 4) != 0x1001) return "protocol";
  Bytes whole(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(length));
  if (checksum(whole) != vx::load_le32(d.data() + 16)) return "checksum";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) return 2;
  auto rows = read_table(o.table);
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  unsigned port = 0;
  SOCKET s = bound_socket(INADDR_LOOPBACK, o.port, &port);
  if (s == INVALID_SOCKET) {
    const int error = WSAGetLastError();
    std::fprintf(stderr, "statsd: cannot bind port %u (%d)\n", o.port, error);
    log_line(o, "cannot bind port " + std::to_string(o.port) + " error=" + std::to_string(error));
    return 1;
  }
  // The strangers of the foreign mode: another port of the loopback address, another address.
  unsigned other_port_number = 0, other_address_port = 0;
  SOCKET other_port = bound_socket(INADDR_LOOPBACK, 0, &other_port_number);
  SOCKET other_address = bound_socket(0x7F000002, 0, &other_address_port);

  log_line(o, "ready port=" + std::to_string(port));
  if (o.mode == "foreign") {
    if (other_port != INVALID_SOCKET)
      log_line(o, "stranger from=127.0.0.1:" + std::to_string(other_port_number));
    if (other_address != INVALID_SOCKET)
      log_line(o, "stranger from=127.0.0.2:" + std::to_string(other_address_port));
  }
  if (!o.ready_event.empty()) {
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, o.ready_event.c_str())) {
      SetEvent(ready);
      CloseHandle(ready);
    }
  }

  const DWORD start = GetTickCount();
  for (;;) {
    timeval tv{};
    timeval* wait = nullptr;  // until a datagram comes
    if (o.timed) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= o.lifetime) break;
      const DWORD left = o.lifetime - elapsed;
      tv = {static_cast<long>(left / 1000), static_cast<long>(left % 1000) * 1000};
      wait = &tv;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    const int ready = select(0, &readable, nullptr, nullptr, wait);
    if (ready < 0) Sleep(50);  // a failing wait is tried again, not spun on
    if (ready <= 0) continue;
    Bytes d(65536);
    sockaddr_in from{};
    int from_size = sizeof from;
    int n = recvfrom(s, reinterpret_cast<char*>(d.data()), static_cast<int>(d.size()), 0,
                     reinterpret_cast<sockaddr*>(&from), &from_size);
    if (n < 0) continue;
    d.resize(static_cast<std::size_t>(n));
    std::string why = invalid_reason(d);
    if (!why.empty()) {
      log_line(o, "invalid bytes=" + std::to_string(n) + " reason=" + why);
      continue;
    }
    const std::uint16_t type = vx::load_le16(d.data() + 6);
    const std::uint32_t serial = vx::load_le32(d.data() + 12);
    if (type == 0x0100 && d.size() >= 88) {
      const char* name = reinterpret_cast<const char*>(d.data() + 24);
      std::size_t length = strnlen(name, 64);
      log_line(o, "click value=" + std::to_string(vx::load_le32(d.data() + 20)) + " name=\"" +
                      std::string(name, length) + "\" name_bytes=" + std::to_string(length));
      if (o.count_clicks)
        count_click(&rows, std::string(name, length), vx::load_le32(d.data() + 20));
      continue;
    }
    if (type != 0x0200) {
      log_line(o, "invalid bytes=" + std::to_string(n) + " reason=type");
      continue;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", serial);
    log_line(o, std::string("query serial=0x") + hex + " from=" + address_text(from));
    if (o.mode == "silent") continue;
    if (o.mode == "late") Sleep(o.delay);
    if (o.mode == "foreign") {
      Bytes forged = make_reply(serial, rows, "normal", 999);
      if (other_port != INVALID_SOCKET) send_to(other_port, forged, from);
      if (other_address != INVALID_SOCKET) send_to(other_address, forged, from);
      Sleep(50);  // the strangers' datagrams are there first
    }
    send_to(s, make_reply(serial, rows, o.mode, 0), from);
  }
  if (other_address != INVALID_SOCKET) closesocket(other_address);
  if (other_port != INVALID_SOCKET) closesocket(other_port);
  closesocket(s);
  WSACleanup();
  return 0;
}
