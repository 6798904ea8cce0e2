// Datagrams of the statistics protocol built by hand for the tests, with a checksum of the
// tests' own, so a fault in the codec cannot hide in the fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

using Bytes = std::vector<unsigned char>;
using Records = std::vector<std::pair<std::string, std::uint32_t>>;

inline void put32(Bytes& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put16(Bytes& d, std::size_t at, std::uint16_t v) {
  d[at] = static_cast<unsigned char>(v);
  d[at + 1] = static_cast<unsigned char>(v >> 8);
}
inline std::uint32_t get32(const Bytes& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The sum of the little-endian words of the first `length` bytes, bytes 16 to 19 as zero.
inline std::uint32_t sum16(const Bytes& d, std::size_t length) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < length; i += 2) {
    std::uint32_t lo = (i >= 16 && i < 20) ? 0 : d[i];
    std::uint32_t hi = (i + 1 >= length || (i + 1 >= 16 && i + 1 < 20)) ? 0 : d[i + 1];
    sum += lo | hi << 8;
  }
  return sum;
}

// Writes the checksum over the length the header states, taken as a 32-bit sum (so a stated
// length that wraps is sealed as a reader that wraps would check it), within the bytes held.
inline void seal(Bytes& d) {
  std::uint32_t length = 20u + get32(d, 8);
  put32(d, 16, sum16(d, length < d.size() ? length : d.size()));
}

// A popularity reply to `serial` with the records in order.
inline Bytes reply(std::uint32_t serial, const Records& records, std::uint16_t type = 0x0200) {
  Bytes d(24 + 68 * records.size(), 0);
  d[0] = 0x4A, d[1] = 0x54, d[2] = 0x4D, d[3] = 0x47;
  put16(d, 4, 0x1001);
  put16(d, 6, type);
  put32(d, 8, static_cast<std::uint32_t>(4 + 68 * records.size()));
  put32(d, 12, serial);
  put32(d, 20, static_cast<std::uint32_t>(records.size()));
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::size_t at = 24 + 68 * i;
    put32(d, at, records[i].second);
    const std::string& name = records[i].first;
    for (std::size_t k = 0; k < name.size() && k < 64; ++k)
      d[at + 4 + k] = static_cast<unsigned char>(name[k]);
  }
  seal(d);
  return d;
}

}  // namespace vx::test
