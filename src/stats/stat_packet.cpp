/*
 * Turns statistics datagrams into bytes and back, one field at a time at fixed little-endian
 * offsets, so struct padding and host byte order never reach the wire. Both builders store the
 * header with a zero checksum, fill in what follows, and patch the checksum in last because it
 * covers the whole datagram. On the way in, ReadRankReply runs CheckPacket first, then matches the
 * serial, bounds the record count and only then fills a table. No state is kept between calls.
 */
#include "stats/stat_packet.h"

#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "platform/gbk.h"

namespace vx {

void STATHEADER::store(unsigned char* p) const {
  store_le32(p, dwMagic);
  store_le16(p + 4, wProtocol);
  store_le16(p + 6, wPacketType);
  store_le32(p + 8, dwDataLen);
  store_le32(p + 12, dwSerial);
  store_le32(p + 16, dwCheckSum);
}

STATHEADER STATHEADER::load(const unsigned char* p) {
  STATHEADER h;
  h.dwMagic = load_le32(p);
  h.wProtocol = load_le16(p + 4);
  h.wPacketType = load_le16(p + 6);
  h.dwDataLen = load_le32(p + 8);
  h.dwSerial = load_le32(p + 12);
  h.dwCheckSum = load_le32(p + 16);
  return h;
}

void STATGAMEITEM::store(unsigned char* p) const {
  store_le32(p, dwCount);
  std::memcpy(p + 4, szGameName.data(), kNameSize);
}

STATGAMEITEM STATGAMEITEM::load(const unsigned char* p) {
  STATGAMEITEM item;
  item.dwCount = load_le32(p);
  std::memcpy(item.szGameName.data(), p + 4, kNameSize);
  return item;
}

// A record loaded from a datagram may fill all 64 bytes without a zero, so the search is bounded
// and such a name comes back 64 bytes long.
std::string STATGAMEITEM::name() const {
  const void* zero = std::memchr(szGameName.data(), 0, kNameSize);
  std::size_t n = zero
                      ? static_cast<std::size_t>(static_cast<const char*>(zero) - szGameName.data())
                      : kNameSize;
  return std::string(szGameName.data(), n);
}

std::uint32_t StatCheckSum(const unsigned char* datagram, std::size_t length) {
  // The additive checksum with the checksum field read as zero: its words come off again.
  std::uint32_t sum = additive_checksum(datagram, length);
  // Takes off the words at offsets 16 and 18, whatever they hold, so one function serves both a
  // fresh datagram and a received one. A field of 0x00020001 added 1 and 2, and 3 is subtracted.
  // Unsigned wrap-around keeps this exact. With a length of 17 only the single byte at 16 comes
  // off.
  for (std::size_t i = STATHEADER::kCheckSumOffset;
       i < STATHEADER::kCheckSumOffset + 4 && i < length; i += 2)
    sum -= i + 1 < length ? load_le16(datagram + i) : datagram[i];
  return sum;
}

std::array<unsigned char, kStatQuerySize> BuildStatQuery(std::uint32_t serial) {
  std::array<unsigned char, kStatQuerySize> d{};
  STATHEADER h;
  h.dwMagic = kStatMagic;
  h.wProtocol = kStatProtocol;
  h.wPacketType = kStatPacketQuery;
  h.dwDataLen = 0;
  h.dwSerial = serial;
  h.store(d.data());
  store_le32(d.data() + STATHEADER::kCheckSumOffset, StatCheckSum(d.data(), d.size()));
  return d;
}

bool BuildClickReport(const char* lpGameName, std::uint32_t nValue, std::uint32_t serial,
                      std::array<unsigned char, kStatClickSize>* datagram) {
  if (!lpGameName) return false;
  std::string_view name(lpGameName);
  // Refused before the output is touched, so a caller's array keeps its contents on failure.
  if (name.size() > STATGAMEITEM::kNameSize) return false;
  datagram->fill(0);
  STATHEADER h;
  h.dwMagic = kStatMagic;
  h.wProtocol = kStatProtocol;
  h.wPacketType = kStatPacketClick;
  h.dwDataLen = STATGAMEITEM::kSize;
  h.dwSerial = serial;
  h.store(datagram->data());
  STATGAMEITEM item;
  item.dwCount = nValue;
  // 64 bytes with the zero: at most 63 bytes of the name, never half a character.
  std::size_t n = gbk::fit_length(name, STATGAMEITEM::kNameSize - 1);
  // No terminator is written here: the item's name array starts zeroed and n is at most 63, so a
  // zero always follows.
  std::memcpy(item.szGameName.data(), name.data(), n);
  item.store(datagram->data() + STATHEADER::kSize);
  store_le32(datagram->data() + STATHEADER::kCheckSumOffset,
             StatCheckSum(datagram->data(), datagram->size()));
  return true;
}

int CheckPacket(const unsigned char* buffer, std::size_t received) {
  if (!buffer || received < STATHEADER::kSize) return 0;
  STATHEADER h = STATHEADER::load(buffer);
  // Widened to 64 bits because a stated length of 0xFFFFFFFF plus 20 would wrap to 19 and pass the
  // next test. That test must precede the checksum, which reads all n bytes.
  const std::uint64_t length = std::uint64_t{h.dwDataLen} + STATHEADER::kSize;
  if (length > received) return 0;
  const std::size_t n = static_cast<std::size_t>(length);
  return StatCheckSum(buffer, n) == h.dwCheckSum && h.dwMagic == kStatMagic &&
         h.wProtocol == kStatProtocol;
}

long ReadRankReply(const unsigned char* buffer, std::size_t received, std::uint32_t serial,
                   GameCountMap* table) {
  if (!CheckPacket(buffer, received)) return STAT_E_CHECK;
  STATHEADER h = STATHEADER::load(buffer);
  if (h.dwSerial != serial) return STAT_E_SERIAL;
  // The count and the records it names are read as they were received, never beyond the bytes
  // that arrived (a server may state a shorter length than it sends).
  if (received < kStatReplyItemsOffset) return STAT_E_CHECK;
  const std::uint32_t n = load_le32(buffer + kStatReplyCountOffset);
  // Two records need 24 + 2 * 68 = 160 bytes. The product is 64-bit, so a huge count cannot wrap
  // to a small size and let the loop read past the buffer.
  if (kStatReplyItemsOffset + std::uint64_t{n} * STATGAMEITEM::kSize > received)
    return STAT_E_CHECK;
  GameCountMap fresh;
  for (std::uint32_t i = 0; i < n; ++i) {
    STATGAMEITEM item =
        STATGAMEITEM::load(buffer + kStatReplyItemsOffset + std::size_t{i} * STATGAMEITEM::kSize);
    fresh.emplace(item.name(), item.dwCount);  // a name already present keeps its first count
  }
  // The swap comes after the last record is read, so an early return or an exception leaves the
  // caller's table whole.
  table->swap(fresh);
  return 0;
}

}  // namespace vx
