// Feeds received datagrams to the popularity reply reader and checks its answer and the table
// it fills against a plain model of the rules: a datagram is checked within the length its
// header states, its count and records are read only within the bytes received, and the first
// record of a name wins. The names of an accepted table are then sorted by
// their counts and checked against the selection rule run as written.
//
// The first input byte steers the datagram towards validity: bit 0 sets the magic, bit 1 the
// protocol, bit 2 recomputes the checksum, bit 3 expects the serial the datagram carries, bit 4
// makes the stated length the received length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "stats/game_sort.h"
#include "stats/stat_packet.h"
#include "unit/stats/sort_as_written.h"

namespace {

std::uint32_t le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t model_sum(const unsigned char* d, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (i >= 16 && i < 20) continue;
    sum += (i % 2 == 0) ? d[i] : static_cast<std::uint32_t>(d[i]) << 8;
  }
  return sum;
}

bool model_packet_ok(const unsigned char* d, std::size_t received) {
  if (received < 20) return false;
  const std::uint64_t length = std::uint64_t{le32(d + 8)} + 20;
  if (length > received) return false;
  if (model_sum(d, static_cast<std::size_t>(length)) != le32(d + 16)) return false;
  return std::memcmp(d, "\x4A\x54\x4D\x47", 4) == 0 && d[4] == 0x01 && d[5] == 0x10;
}

long model(const unsigned char* d, std::size_t received, std::uint32_t serial,
           std::map<std::string, std::uint32_t>* table) {
  if (!model_packet_ok(d, received)) return vx::STAT_E_CHECK;
  if (le32(d + 12) != serial) return vx::STAT_E_SERIAL;
  if (received < 24) return vx::STAT_E_CHECK;
  const std::uint64_t n = le32(d + 20);
  if (24 + 68 * n > received) return vx::STAT_E_CHECK;
  table->clear();
  for (std::uint64_t i = 0; i < n; ++i) {
    const unsigned char* r = d + 24 + 68 * i;
    std::size_t k = 0;
    while (k < 64 && r[4 + k]) ++k;
    table->emplace(std::string(reinterpret_cast<const char*>(r + 4), k), le32(r));
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned flags = data[0];
  // Exactly the bytes received, so any read past them is caught.
  std::vector<unsigned char> d(data + 1, data + size);
  std::uint32_t serial = 0x12345678;
  if (d.size() >= 20) {
    if (flags & 1) std::memcpy(d.data(), "\x4A\x54\x4D\x47", 4);
    if (flags & 2) d[4] = 0x01, d[5] = 0x10;
    if (flags & 16) put32(d.data() + 8, static_cast<std::uint32_t>(d.size() - 20));
    if (flags & 4) {
      const std::uint64_t length = std::uint64_t{le32(d.data() + 8)} + 20;
      if (length <= d.size()) put32(d.data() + 16, model_sum(d.data(), length));
    }
    if (flags & 8) serial = le32(d.data() + 12);
  }
  const std::vector<unsigned char> before = d;

  std::map<std::string, std::uint32_t> expected = {{"previous", 1}};
  const long want = model(d.data(), d.size(), serial, &expected);
  vx::GameCountMap table = {{"previous", 1}};
  const long got = vx::ReadRankReply(d.data(), d.size(), serial, &table);
  if (got != want) std::abort();
  if (d != before) std::abort();  // the reader never writes into the datagram
  if (vx::CheckPacket(d.data(), d.size()) != (model_packet_ok(d.data(), d.size()) ? 1 : 0))
    std::abort();
  if (table.size() != expected.size()) std::abort();
  for (const auto& [name, count] : expected) {
    auto it = table.find(name);
    if (it == table.end() || it->second != count) std::abort();
  }

  if (got == 0) {
    std::string list;
    for (const auto& [name, count] : table)
      if (!name.empty() && name.find('*') == std::string::npos) list += name + "*";
    // The records' order, names listed twice, and a name outside the table.
    list = "unknown*" + list + list;
    vx::GameCounts counts(std::make_shared<const vx::GameCountMap>(table));
    if (vx::SortByPopularity(list, counts) != vx::test::sort_as_written(list, counts)) std::abort();
  }
  return 0;
}
