// Little-endian 16- and 32-bit fields of byte records: the channel's request record, datagrams,
// file headers, program images. Each reads or writes exactly the field's bytes, whatever the
// machine's own byte order and alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

inline std::uint16_t load_le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t load_le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void store_le16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void store_le32(unsigned char* p, std::uint32_t v) {
  store_le16(p, static_cast<std::uint16_t>(v & 0xFFFF));
  store_le16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

// The same for records held as char bytes.
inline std::uint16_t load_le16(const char* p) {
  return load_le16(reinterpret_cast<const unsigned char*>(p));
}
inline std::uint32_t load_le32(const char* p) {
  return load_le32(reinterpret_cast<const unsigned char*>(p));
}
inline void store_le16(char* p, std::uint16_t v) {
  store_le16(reinterpret_cast<unsigned char*>(p), v);
}
inline void store_le32(char* p, std::uint32_t v) {
  store_le32(reinterpret_cast<unsigned char*>(p), v);
}

// The additive checksum of a record: the unsigned 32-bit sum of its 16-bit little-endian words,
// an odd last byte added on its own. No folding, no complement; the caller zeroes the
// checksum field first.
inline std::uint32_t additive_checksum(const unsigned char* p, std::size_t size) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 1 < size; i += 2) sum += load_le16(p + i);
  if (i < size) sum += p[i];
  return sum;
}
inline std::uint32_t additive_checksum(const char* p, std::size_t size) {
  return additive_checksum(reinterpret_cast<const unsigned char*>(p), size);
}

}  // namespace vx
