// The configuration package's bytes.
#include "config/config_pak.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/bytes.h"

namespace vx {
namespace {

std::uint32_t field(const std::string& pak, std::size_t offset) {
  return load_le32(pak.data() + offset);
}

// The checksum recomputed as a reader would: the field at zero, every word summed.
std::uint32_t reader_checksum(std::string pak) {
  store_le32(pak.data() + PAKHEADER::kCheckSumOffset, 0);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < pak.size(); i += 2) sum += load_le16(pak.data() + i);
  if (pak.size() % 2) sum += static_cast<unsigned char>(pak.back());
  return sum;
}

TEST(ConfigPakBytes, HeaderFieldsThenTheDataUnchanged) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GBK\"?><VantoraConfig>淺</VantoraConfig>";
  const std::uint64_t packed = 0x01DA5E6F12345678ull;
  const std::string pak = BuildConfigPak(xml, packed);
  ASSERT_EQ(pak.size(), 24 + xml.size());
  EXPECT_EQ(pak.substr(0, 8), std::string("\x53\x43\x4D\x47\x01\x01\x00\x00", 8));
  EXPECT_EQ(field(pak, 8), xml.size());
  EXPECT_EQ(field(pak, 12), 0x12345678u);
  EXPECT_EQ(field(pak, 16), 0x01DA5E6Fu);
  EXPECT_EQ(field(pak, 20), reader_checksum(pak));
  EXPECT_EQ(pak.substr(24), xml);
}

TEST(ConfigPakBytes, LengthsAndTimes) {
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty file: the header alone", ""},
      {"odd length: the last byte on its own", std::string("abc\xFF", 4) + "z"},
      {"even length", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pak = BuildConfigPak(c.data, 7);
    EXPECT_EQ(pak.size(), 24 + c.data.size());
    EXPECT_EQ(field(pak, 8), c.data.size());
    EXPECT_EQ(field(pak, 20), reader_checksum(pak));
  }
  // The empty package's checksum: the words of magic, version and time.
  EXPECT_EQ(field(BuildConfigPak("", 7), 20), 0x4353u + 0x474Du + 0x0101u + 7u);

  // Two packages of one file differ only in the time and the checksum.
  const std::string a = BuildConfigPak("<x/>", 1000), b = BuildConfigPak("<x/>", 2000);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    bool may_differ = (i >= 12 && i < 16) || (i >= 20 && i < 24);
    if (!may_differ) {
      EXPECT_EQ(a[i], b[i]) << i;
    }
  }
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace vx
