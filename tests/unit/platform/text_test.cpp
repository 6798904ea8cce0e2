#include "platform/text.h"

#include <gtest/gtest.h>

namespace vx::text {
namespace {

TEST(TextConversion, GbkRoundTripsThroughUtf16AndUtf8) {
  // -fexec-charset makes this literal GBK bytes: 游戏 is D3 CE CF B7, 淺 is 9C 5C.
  std::string gbk = "Halv游戏菜单淺";
  ASSERT_EQ(gbk.size(), 4u + 5u * 2u);
  EXPECT_EQ(static_cast<unsigned char>(gbk[4]), 0xD3);
  EXPECT_EQ(static_cast<unsigned char>(gbk[12]), 0x9C);
  std::u16string wide = to_utf16(gbk);
  EXPECT_EQ(wide, u"Halv\u6E38\u620F\u83DC\u5355\u6DFA");
  EXPECT_EQ(from_utf16(wide), gbk);
  EXPECT_EQ(to_utf8(gbk), "Halv\xE6\xB8\xB8\xE6\x88\x8F\xE8\x8F\x9C\xE5\x8D\x95\xE6\xB7\xBA");
  EXPECT_EQ(from_utf8(to_utf8(gbk)), gbk);
}

TEST(TextConversion, EmptyAndUnconvertibleText) {
  EXPECT_TRUE(to_utf16("").empty());
  EXPECT_TRUE(from_utf16(u"").empty());
  // A character outside GBK becomes a substitute, never a cut or a failure.
  std::string out = from_utf16(u"a\U0001F600b");
  EXPECT_EQ(out.front(), 'a');
  EXPECT_EQ(out.back(), 'b');
  EXPECT_GT(out.size(), 2u);
}

}  // namespace
}  // namespace vx::text
