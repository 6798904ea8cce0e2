#include "platform/gbk.h"

#include <gtest/gtest.h>

namespace vx::gbk {
namespace {

// 淺 is 9C 5C: its trail byte is a backslash.
const std::string kShallow = "\x9C\x5C";

TEST(GbkScan, BackslashInsideADoubleByteCharacterIsNotASeparator) {
  std::string s = "D:\\" + kShallow + "\\x" + kShallow;
  EXPECT_EQ(find_first(s, '\\'), 2u);
  EXPECT_EQ(find_first(s, '\\', 3), 5u);
  EXPECT_EQ(find_last(s, '\\'), 5u);
  EXPECT_FALSE(ends_with_char(s, '\\'));
  EXPECT_TRUE(ends_with_char(s + "\\", '\\'));
  EXPECT_EQ(find_last(kShallow, '\\'), std::string::npos);
}

TEST(GbkScan, ReplaceStepsOverTrailBytes) {
  std::string s = "a/" + kShallow + "/b";
  replace_char(s, '/', '\\');
  EXPECT_EQ(s, "a\\" + kShallow + "\\b");
  replace_char(s, '\\', '/');
  EXPECT_EQ(s, "a/" + kShallow + "/b");
}

TEST(GbkScan, WellFormedTextPairsEveryLeadByteWithATrailByte) {
  const struct {
    std::string text;
    bool well_formed;
  } cases[] = {
      {"", true},
      {"RPG", true},
      {kShallow + "\\x", true},
      {"\x81\x40\xFE\xFE", true},  // the least and the greatest trail byte
      {"\x81\x81", true},          // a lead byte's value is a trail byte too
      {"RPG\x81", false},          // nothing after the lead byte
      {"\x81/..", false},          // '/' is no trail byte
      {"\x81:x", false},
      {"\x81\x3F", false},
      {"\x81\xFF", false},
      {"\xFF", true},               // no lead byte: a byte of its own
      {"\x80", true},               // the euro sign of code page 936, one byte
      {"\x81\x30\x81\x30", false},  // four bytes of GB18030, no text of code page 936
  };
  for (const auto& c : cases) EXPECT_EQ(is_well_formed(c.text), c.well_formed) << c.text;
}

TEST(GbkFit, CutsOnlyOnCharacterBoundaries) {
  struct Case {
    std::string text;
    std::size_t max;
    std::size_t expected;
  } cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {"a" + kShallow, 2, 1},  // the double-byte character does not fit
      {"a" + kShallow, 3, 3},
      {kShallow + kShallow, 3, 2},
      {"ab\x81", 3, 3},  // a lone lead byte at the end counts as one byte
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_length(c.text, c.max), c.expected) << c.text << " / " << c.max;
  }
}

}  // namespace
}  // namespace vx::gbk
