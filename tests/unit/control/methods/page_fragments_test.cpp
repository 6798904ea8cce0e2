#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "support/control_fixture.h"

namespace vx {
namespace {

using PageFragmentsTest = test::ControlTest;

const char* const kDeclarations[] = {"background-color: #0A67A0;", "margin-left: 0px;",
                                     "margin-top: 0px;", "margin-right: 0px;",
                                     "margin-bottom: 0px;"};

bool starts_with(const std::string& s, const std::string& p) {
  return s.compare(0, p.size(), p) == 0;
}
bool ends_with(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

TEST_F(PageFragmentsTest, BannerIsTheStyleBlockThenAFlashObject) {
  std::string style = "<style type='text/css'>\t<!--\tbody {";
  for (const char* d : kDeclarations) style += std::string("\t\t") + d;
  style += "\t}\t-->\t</style>\t";
  std::string s = ctrl().KVIO_GetHttpString(0);
  ASSERT_TRUE(starts_with(s, style)) << s;
  std::string body = s.substr(style.size());
  // One object, its two parameters and the embed, separated by single blanks, single quotes.
  std::regex shape(
      "<div> <object classid='clsid:D27CDB6E-AE6D-11cf-96B8-444553540000' "
      "codebase='[^' ]+#version=7,0,19,0' width='960' height='90' title='[^']+'> "
      "<param name='movie' value='[^' ]+'> "
      "<param name='quality' value='high'> "
      "<embed src='images/ad_music.swf' quality='high' pluginspage='[^' ]+' "
      "type='application/x-shockwave-flash' width='960' height='90'></embed> "
      "</object></div>");
  EXPECT_TRUE(std::regex_match(body, shape)) << body;
}

TEST_F(PageFragmentsTest, PicturesAreTheElevenStylePiecesEachWithItsGap) {
  const std::string gap = "\t\t\t\t\t\t   ";
  std::string style;
  for (const char* piece : {"<style type='text/css'>", "<!--", "body {"}) style += piece + gap;
  for (const char* d : kDeclarations) style += d + gap;
  for (const char* piece : {"}", "-->", "</style>"}) style += piece + gap;
  std::string s = ctrl().KVIO_GetHttpString(1);
  ASSERT_TRUE(starts_with(s, style)) << s;
  std::regex shape(
      "<a href='[^']+'><img src='[^']+' width='140' height='140' border='0' /></a> "
      "<a href='[^']+'><br /> <img src='[^']+' width='140' height='73' border='0' /></a>");
  std::string body = s.substr(style.size());
  EXPECT_TRUE(std::regex_match(body, shape)) << body;
}

TEST_F(PageFragmentsTest, CaptionScrollsAPlaceNameAndTheMenuName) {
  std::string s = ctrl().KVIO_GetHttpString(2);
  EXPECT_TRUE(starts_with(s, "<marquee scrollamount='2'>")) << s;
  EXPECT_TRUE(ends_with(s, "Halv游戏菜单</marquee>")) << s;
  EXPECT_GT(s.size(), std::string("<marquee scrollamount='2'>Halv游戏菜单</marquee>").size());
  EXPECT_EQ(s.find('<', 1), s.size() - std::string("</marquee>").size());
}

TEST_F(PageFragmentsTest, OtherTypesGiveTheEmptyString) {
  for (long type : {3L, -1L, 100L, -2147483647L - 1, 2147483647L}) {
    EXPECT_EQ(ctrl().KVIO_GetHttpString(type), "") << type;
  }
}

TEST_F(PageFragmentsTest, EveryCallGivesTheSameTextInAFreshCopy) {
  std::string first = ctrl().KVIO_GetHttpString(0);
  first[0] = 'X';  // the page may change its copy
  std::string second = ctrl().KVIO_GetHttpString(0);
  EXPECT_EQ(second[0], '<');
  auto other = std::make_unique<CVantoraOcxCtrl>();
  EXPECT_EQ(other->KVIO_GetHttpString(0), second);
  EXPECT_EQ(other->KVIO_GetHttpString(1), ctrl().KVIO_GetHttpString(1));
  release(other);
}

}  // namespace
}  // namespace vx
