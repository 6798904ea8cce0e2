// The statistics datagrams byte by byte: the query, the click report, the checksum, and the
// validation and reading of popularity replies.
#include "stats/stat_packet.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/stats/stat_fixture.h"

namespace vx {
namespace {

using test::Bytes;
using test::Records;

TEST(StatPacket, TheQueryForASerialIsTheseTwentyBytes) {
  // Numbers are little-endian: protocol 0x1001 at 4, type 0x0200 at 6, data length 0 at 8, serial
  // at 12 and checksum at 16. The checksum is the sum of the other words: 0x544A + 0x474D + 0x1001
  // + 0x0200 + 0x0304 + 0x0102 = 0xB19E, stored as 9E B1 00 00.
  const Bytes expected = {0x4A, 0x54, 0x4D, 0x47, 0x01, 0x10, 0x00, 0x02, 0x00, 0x00,
                          0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0x9E, 0xB1, 0x00, 0x00};
  auto q = BuildStatQuery(0x01020304);
  EXPECT_EQ(Bytes(q.begin(), q.end()), expected);
}

TEST(StatPacket, TheChecksumAddsAnOddLastByteByItselfAndSkipsItsOwnField) {
  Bytes d(21, 0);
  d[0] = 0x01, d[1] = 0x02;              // word 0x0201
  d[16] = d[17] = d[18] = d[19] = 0xFF;  // the checksum field counts as 0
  d[20] = 0xF0;                          // the odd last byte: 0xF0, not 0xF000
  EXPECT_EQ(StatCheckSum(d.data(), d.size()), 0x0201u + 0xF0u);
  // The sum wraps at 32 bits and is neither folded nor complemented.
  Bytes big(20 + 65536 * 2, 0xFF);
  // The buffer has 131092 bytes, or 65546 words, and the two words of the checksum field are left
  // out, which gives 65544. The full sum 4295426040 is more than 32 bits hold, and 458744 remains.
  EXPECT_EQ(StatCheckSum(big.data(), big.size()), static_cast<std::uint32_t>(0xFFFFull * 65544));
}

struct ClickCase {
  const char* what;
  std::string name;
  bool built;
  std::size_t sent_bytes;  // of the name
};

TEST(StatPacket, AClickReportCarriesTheNameCutToSixtyThreeBytesOnACharacterBoundary) {
  const std::string gbk32 = [] {
    std::string s;
    // A cut at 63 bytes would keep the first half of the last two-byte character, so the expected
    // cut is 62 bytes, or 31 whole characters.
    for (int i = 0; i < 32; ++i) s += "\xD3\xCE";  // 游 ×32: 64 bytes
    return s;
  }();
  const ClickCase cases[] = {
      {"short", "Alpha", true, 5},
      {"empty", "", true, 0},
      {"63 bytes", std::string(63, 'a'), true, 63},
      {"64 bytes: cut to 63", std::string(64, 'b'), true, 63},
      {"65 bytes: not sent", std::string(65, 'c'), false, 0},
      {"64 bytes of GBK: cut to 62, never half a character", gbk32, true, 62},
      {"GBK with a backslash trail byte", "\x9C\x5C\xB0\xA1", true, 4},
  };
  for (const ClickCase& c : cases) {
    std::array<unsigned char, kStatClickSize> d;
    // Filled with a value other than 0 so that a byte the builder fails to write shows up in the
    // zero check on the rest of the name field.
    d.fill(0xEE);
    ASSERT_EQ(BuildClickReport(c.name.c_str(), 1, 0xA1B2C3D4, &d), c.built) << c.what;
    if (!c.built) continue;
    Bytes b(d.begin(), d.end());
    EXPECT_EQ(b.size(), 88u);
    // The stated length 68 covers what follows the 20-byte header: 4 bytes of count and 64 of
    // name.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), (Bytes{0x4A, 0x54, 0x4D, 0x47, 0x01, 0x10, 0x00,
                                                       0x01, 68, 0, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1}))
        << c.what;
    EXPECT_EQ(test::get32(b, 16), test::sum16(b, 88)) << c.what;
    EXPECT_EQ(test::get32(b, 20), 1u) << c.what;
    EXPECT_EQ(std::string(b.begin() + 24, b.begin() + 24 + c.sent_bytes),
              c.name.substr(0, c.sent_bytes))
        << c.what;
    // The longest name sent has 63 bytes and ends at offset 86, so byte 87 is zero in every report
    // built here and the name is terminated within its field.
    for (std::size_t i = 24 + c.sent_bytes; i < 88; ++i)
      ASSERT_EQ(b[i], 0) << c.what << " byte " << i;
  }
  std::array<unsigned char, kStatClickSize> d;
  EXPECT_FALSE(BuildClickReport(nullptr, 1, 0, &d));
  // A count with the top bit set must arrive unchanged, as an unsigned 32-bit value.
  ASSERT_TRUE(BuildClickReport("x", 0x80000001u, 0, &d));
  EXPECT_EQ(test::get32(Bytes(d.begin(), d.end()), 20), 0x80000001u);
}

// --- replies ---------------------------------------------------------------------------------

constexpr std::uint32_t kSerial = 0x5566;

struct ReplyCase {
  const char* what;
  Bytes datagram;
  std::size_t received;  // 0: the datagram's size
  // CheckPacket judges the datagram by itself, while ReadRankReply also checks the serial and the
  // record count. A reply can therefore pass here and still fail as a whole. With both a wrong
  // serial and a bad checksum the result is STAT_E_CHECK, so the packet check comes first.
  bool packet_ok;        // what CheckPacket says
  long result;
  Records table;  // after a successful read
};

// The datagram is taken by value, so the base reply stays intact for other cases. With reseal the
// checksum fits the changed bytes and the changed field itself must be what is rejected; without
// it the checksum is what fails.
Bytes with(Bytes d, std::size_t at, std::initializer_list<unsigned char> bytes, bool reseal) {
  for (unsigned char b : bytes) d[at++] = b;
  if (reseal) test::seal(d);
  return d;
}

Bytes with32(Bytes d, std::size_t at, std::uint32_t v, bool reseal) {
  test::put32(d, at, v);
  if (reseal) test::seal(d);
  return d;
}

std::vector<ReplyCase> reply_cases() {
  const Bytes two = test::reply(kSerial, {{"Beta", 10}, {"Alpha", 3}});
  Bytes odd = test::reply(kSerial, {});
  odd.push_back(0xAB);  // dwDataLen 5: the last byte enters the sum by itself
  // The length has to be written before sealing, because seal reads it to know how far to sum: 20
  // + 5 = 25 bytes, the whole datagram.
  test::put32(odd, 8, 5);
  test::seal(odd);
  Bytes trailing = two;
  // No new seal is needed, as the checksum covers the stated 160 bytes and not the 161st.
  trailing.push_back(0x77);  // received beyond the stated length: ignored
  // The name fills its field up to the end of the datagram, so a reader looking for a zero would
  // run past the buffer.
  Bytes long_name = test::reply(kSerial, {{std::string(64, 'N'), 9}});
  const std::string gbk = "\xD3\xCE\xCF\xB7";
  // The wrapping cases defeat 32-bit arithmetic. A length of 0xFFFFFFF0 plus 20 becomes 4, and
  // 0x40000001 records of 68 bytes become 68, which would seem to fit in the 160 received. Where
  // the length states one record but the count says 2, both are read, since both were received; a
  // count of 3 needs 228 bytes and fails.
  return {
      {"two records", two, 0, true, 0, {{"Alpha", 3}, {"Beta", 10}}},
      {"no records", test::reply(kSerial, {}), 0, true, 0, {}},
      {"a name twice: the first record wins",
       test::reply(kSerial, {{"Alpha", 1}, {"Alpha", 2}, {"alpha", 3}}),
       0,
       true,
       0,
       {{"Alpha", 1}, {"alpha", 3}}},
      {"GBK names as bytes",
       test::reply(kSerial, {{gbk, 7}, {"\x9C\x5C", 8}}),
       0,
       true,
       0,
       {{gbk, 7}, {"\x9C\x5C", 8}}},
      {"a name of 64 bytes without its zero", long_name, 0, true, 0, {{std::string(64, 'N'), 9}}},
      {"packet type 0", test::reply(kSerial, {{"A", 1}}, 0x0000), 0, true, 0, {{"A", 1}}},
      {"packet type FFFF", test::reply(kSerial, {{"A", 1}}, 0xFFFF), 0, true, 0, {{"A", 1}}},
      {"odd length", odd, 0, true, 0, {}},
      {"bytes after the stated length", trailing, 0, true, 0, {{"Alpha", 3}, {"Beta", 10}}},
      {"another serial", test::reply(kSerial + 1, {{"A", 1}}), 0, true, STAT_E_SERIAL, {}},
      {"the magic's letters", with(two, 0, {'D', 'I', 'D', 'U'}, true), 0, false, STAT_E_CHECK, {}},
      {"magic in the other byte order",
       with(two, 0, {0x47, 0x4D, 0x54, 0x4A}, true),
       0,
       false,
       STAT_E_CHECK,
       {}},
      {"protocol bytes swapped", with(two, 4, {0x10, 0x01}, true), 0, false, STAT_E_CHECK, {}},
      {"checksum off by one",
       with32(two, 16, test::get32(two, 16) + 1, false),
       0,
       false,
       STAT_E_CHECK,
       {}},
      {"a count changed after sealing", with32(two, 24, 11, false), 0, false, STAT_E_CHECK, {}},
      {"another serial and a bad checksum",
       with32(test::reply(1, {}), 16, 0, false),
       0,
       false,
       STAT_E_CHECK,
       {}},
      {"truncated: fewer bytes than stated", two, two.size() - 1, false, STAT_E_CHECK, {}},
      {"shorter than a header", two, 19, false, STAT_E_CHECK, {}},
      {"a length that wraps 32 bits", with32(two, 8, 0xFFFFFFF0, true), 0, false, STAT_E_CHECK, {}},
      {"no record count", with32(test::reply(kSerial, {}), 8, 0, true), 20, true, STAT_E_CHECK, {}},
      {"records past the stated length", with32(two, 20, 3, true), 0, true, STAT_E_CHECK, {}},
      {"records received but past the stated length: read as received",
       with32(with32(two, 20, 2, false), 8, 4 + 68, true),
       0,
       true,
       0,
       {{"Alpha", 3}, {"Beta", 10}}},
      {"a record count whose size wraps 32 bits",
       with32(two, 20, 0x40000001, true),
       0,
       true,
       STAT_E_CHECK,
       {}},
  };
}

TEST(StatPacket, RepliesAreReadOnlyWithinTheBytesReceivedAndAsTheHeaderStates) {
  for (const ReplyCase& c : reply_cases()) {
    const std::size_t received = c.received ? c.received : c.datagram.size();
    // Exactly the bytes received, so a read beyond them is caught by the sanitizer.
    Bytes buffer(c.datagram.begin(), c.datagram.begin() + received);
    const Bytes before = buffer;
    // Starts with an entry that no reply contains. A successful read must replace it, and a failed
    // one must leave it as it was.
    GameCountMap table = {{"old", 1}};
    EXPECT_EQ(ReadRankReply(buffer.data(), buffer.size(), kSerial, &table), c.result) << c.what;
    EXPECT_EQ(buffer, before) << c.what << ": the buffer was written";
    EXPECT_EQ(CheckPacket(buffer.data(), buffer.size()), c.packet_ok ? 1 : 0) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(table, GameCountMap(c.table.begin(), c.table.end())) << c.what;
    } else {
      EXPECT_EQ(table, (GameCountMap{{"old", 1}})) << c.what << ": the table was touched";
    }
  }
}

}  // namespace
}  // namespace vx
