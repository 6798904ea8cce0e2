#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ascii.h"

namespace vx {
namespace {

TEST(Bytes, FieldsAreLittleEndianWhateverTheByteType) {
  const unsigned char u[] = {0x4A, 0x54, 0x4D, 0x47, 0xFF, 0x80};
  EXPECT_EQ(load_le32(u), 0x474D544Au);
  EXPECT_EQ(load_le16(u + 4), 0x80FFu);
  // Bytes of 0x80 and above held as char are not sign-extended into the neighbouring bytes.
  const char c[] = {'\xFF', '\x80', '\x7F', '\xFE'};
  EXPECT_EQ(load_le16(c), 0x80FFu);
  EXPECT_EQ(load_le32(c), 0xFE7F80FFu);

  unsigned char out[6] = {1, 1, 1, 1, 1, 1};
  store_le32(out + 1, 0x01020304u);
  EXPECT_EQ(out[0], 1);  // nothing outside the field is written
  EXPECT_EQ(out[1], 0x04);
  EXPECT_EQ(out[2], 0x03);
  EXPECT_EQ(out[3], 0x02);
  EXPECT_EQ(out[4], 0x01);
  EXPECT_EQ(out[5], 1);
  char field[2] = {};
  store_le16(field, 0xB19E);
  EXPECT_EQ(load_le16(field), 0xB19Eu);
  EXPECT_EQ(static_cast<unsigned char>(field[0]), 0x9E);
}

TEST(Bytes, TheAdditiveChecksumSumsWordsAndAnOddLastByteAlone) {
  // A statistics query for serial 0x01020304, its checksum field at zero.
  const unsigned char query[20] = {0x4A, 0x54, 0x4D, 0x47, 0x01, 0x10, 0x00, 0x02, 0, 0,
                                   0,    0,    0x04, 0x03, 0x02, 0x01, 0,    0,    0, 0};
  EXPECT_EQ(additive_checksum(query, sizeof query), 0x0000B19Eu);
  const unsigned char odd[] = {0x01, 0x02, 0xFF};
  EXPECT_EQ(additive_checksum(odd, 3), 0x0201u + 0xFFu);
  EXPECT_EQ(additive_checksum(odd, 0), 0u);
  // The sum wraps at 32 bits and is never folded.
  std::string ones(0x20002 * 2, '\xFF');
  EXPECT_EQ(additive_checksum(ones.data(), ones.size()), 0x20002u * 0xFFFFu);
}

TEST(Ascii, OnlyAsciiLettersFold) {
  EXPECT_EQ(ascii_lowered("KVCIO_TopPane@[Z]"), "kvcio_toppane@[z]");
  // GBK bytes stay as they are, trail bytes in the letter range included (\x9C\x5C, \xB0\x41).
  EXPECT_EQ(ascii_lowered("\x9C\x5C\xB0\x41"), "\x9C\x5C\xB0\x61");
  EXPECT_EQ(ascii_upper('z'), 'Z');
  EXPECT_EQ(ascii_upper('{'), '{');
  EXPECT_EQ(ascii_lower('@'), '@');
  EXPECT_TRUE(ascii_iequal("AboutBox", "ABOUTBOX"));
  EXPECT_FALSE(ascii_iequal("AboutBox", "AboutBo"));
  EXPECT_FALSE(ascii_iequal("a[", "A{"));  // '[' and '{' differ by the case bit but are no letters
}

}  // namespace
}  // namespace vx
