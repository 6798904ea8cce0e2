// The datagrams of the statistics protocol: the 20-byte STATHEADER that starts every datagram,
// the 68-byte STATGAMEITEM record, the additive checksum, the popularity query, the click
// report and the validation of a popularity reply. All fields are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "stats/game_counts.h"

namespace vx {

// The bytes 4A 54 4D 47 at the start of every datagram.
constexpr std::uint32_t kStatMagic = 0x474D544A;
constexpr std::uint16_t kStatProtocol = 0x1001;
constexpr std::uint16_t kStatPacketQuery = 0x0200;
constexpr std::uint16_t kStatPacketClick = 0x0100;
constexpr std::uint16_t kStatServerPort = 5321;
constexpr std::size_t kStatRecvBufSize = 65536;

// Results of one query attempt besides 0 (success) and the socket library's error codes.
constexpr long STAT_E_NOTINIT = 0x11000002;  // the socket is not open
constexpr long STAT_E_TIMEOUT = 0x11000003;  // no datagram within the wait
constexpr long STAT_E_SERIAL = 0x11000004;   // a valid reply to another request
constexpr long STAT_E_CHECK = 0x11000005;    // the datagram failed validation
constexpr long kStatNoBuffer = 122;          // no receive buffer

struct STATHEADER {
  static constexpr std::size_t kSize = 20;
  static constexpr std::size_t kCheckSumOffset = 16;

  std::uint32_t dwMagic = 0;
  std::uint16_t wProtocol = 0;
  std::uint16_t wPacketType = 0;
  std::uint32_t dwDataLen = 0;  // bytes after the header
  std::uint32_t dwSerial = 0;   // the tick of the request; a reply carries its request's
  std::uint32_t dwCheckSum = 0;

  void store(unsigned char* p) const;
  static STATHEADER load(const unsigned char* p);
};

struct STATGAMEITEM {
  static constexpr std::size_t kSize = 68;
  static constexpr std::size_t kNameSize = 64;

  std::uint32_t dwCount = 0;
  std::array<char, kNameSize> szGameName{};  // zero-terminated and zero-padded

  void store(unsigned char* p) const;
  static STATGAMEITEM load(const unsigned char* p);
  // The name up to its zero, and never beyond its 64 bytes.
  std::string name() const;
};

constexpr std::size_t kStatQuerySize = STATHEADER::kSize;
constexpr std::size_t kStatClickSize = STATHEADER::kSize + STATGAMEITEM::kSize;  // 88
// Where a reply's record count and first record are.
constexpr std::size_t kStatReplyCountOffset = STATHEADER::kSize;
constexpr std::size_t kStatReplyItemsOffset = kStatReplyCountOffset + 4;

// The unsigned 32-bit sum of the 16-bit little-endian words of `length` bytes, the checksum
// field counted as 0; an odd last byte is added by itself.
std::uint32_t StatCheckSum(const unsigned char* datagram, std::size_t length);

// The popularity query for a serial, checksum included.
std::array<unsigned char, kStatQuerySize> BuildStatQuery(std::uint32_t serial);

// The click report of a game name: false (nothing built) when the name is null or longer than
// 64 bytes. A name of 64 bytes goes out cut to 63, ending on a character boundary.
bool BuildClickReport(const char* lpGameName, std::uint32_t nValue, std::uint32_t serial,
                      std::array<unsigned char, kStatClickSize>* datagram);

// 1 when the first `received` bytes hold a whole datagram as its header states it (dwDataLen
// + 20 bytes, not more than were received) with the right magic, protocol and checksum; 0
// otherwise. The packet type is not examined, and nothing is written.
int CheckPacket(const unsigned char* buffer, std::size_t received);

// Reads a popularity reply of `received` bytes for the request `serial`. 0: `table` is
// replaced by the reply's records, the first record of a name winning. STAT_E_CHECK for a
// datagram that fails CheckPacket or whose records reach past its stated length; STAT_E_SERIAL
// for a valid reply to another request. `table` is left alone unless the result is 0.
long ReadRankReply(const unsigned char* buffer, std::size_t received, std::uint32_t serial,
                   GameCountMap* table);

}  // namespace vx
