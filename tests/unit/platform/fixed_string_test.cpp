/*
 * Checks that a fixed-size string cuts text that does not fit on a GBK character boundary, reports
 * the cut by returning false, and zeroes the bytes left from earlier text.
 */
#include "platform/fixed_string.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

TEST(FixedString, BoundedCopyKeepsTheTerminatingZeroAndCharacterBoundaries) {
  FixedString<5> s;
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.assign("abcd"));
  EXPECT_EQ(s.view(), "abcd");
  // Five bytes hold four characters and the zero.
  EXPECT_FALSE(s.assign("abcdef"));
  EXPECT_EQ(s.view(), "abcd");
  EXPECT_EQ(s.bytes()[4], 0);
  EXPECT_FALSE(s.assign("abc\x9C\x5C"));  // 淺 would end on the zero's byte
  EXPECT_EQ(s.view(), "abc");
  EXPECT_EQ(s.bytes()[3], 0);
}

TEST(FixedString, AssignClearsEveryByteOfTheEarlierText) {
  FixedString<8> s("1234567");
  s.assign("ab");
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(s.bytes()[i], 0) << i;
  s.assign(static_cast<const char*>(nullptr));
  EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace vx
