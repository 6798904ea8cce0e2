// GBK text through the library: attribute values, node text, selections and files, with 淺
// (9C 5C), whose trail byte is a backslash.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "xml/BCondition.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// -fexec-charset=GBK makes these GBK bytes.
const std::string kShallow = "淺";           // 9C 5C, only in GBK
const std::string kValue = "游戏\\淺水 表";  // a backslash and a blank inside
const std::string kStored = "游戏/淺水 表";  // as stored: slash for the backslash
const std::string kPath = "D:\\游戏\\淺\\";  // a folder path with 淺

TEST(XmlGbk, LiteralsAreGbk) {
  ASSERT_EQ(kShallow, "\x9C\x5C");
  ASSERT_EQ(kValue.size(), 4u + 1u + 4u + 1u + 2u);
}

class XmlGbkValues : public LoadedXml {};

TEST_F(XmlGbkValues, AttributesTextsAndSelections) {
  load("<Menu><List/></Menu>");
  BXMLNode list;
  ASSERT_EQ(xml_.SelectSingleNode("Menu/List", &list), 1);
  BXMLNode record;
  ASSERT_EQ(list.AddAttribute("Game", &record), 1);
  ASSERT_EQ(record.SetAttributeVal("Name", kValue.c_str()), 1);
  ASSERT_EQ(record.SetAttributeVal("Path", kPath.c_str()), 1);
  ASSERT_EQ(record.SetAttributeVal("Only", kShallow.c_str()), 1);
  EXPECT_EQ(record.GetAttributeVal("Name"), kStored);
  EXPECT_EQ(record.GetAttributeVal("Path"), "D:/游戏/淺/");
  EXPECT_EQ(record.GetAttributeVal("Only"), kShallow);
  ASSERT_EQ(list.AddChild("Title", kValue.c_str(), nullptr), 1);

  // Found with the values as first given, through every path.
  BXMLNode found;
  ASSERT_EQ(xml_.SelectSingleNode("Game", "Name", kValue.c_str(), &found), 1);
  EXPECT_EQ(found.GetAttributeVal("Path"), "D:/游戏/淺/");
  ASSERT_EQ(xml_.SelectSingleNode("Game", "Path", kPath.c_str(), &found), 1);
  ASSERT_EQ(xml_.SelectSingleNode("Game", "Only", kShallow.c_str(), &found), 1);
  ASSERT_EQ(list.FindAttribute("Game", "Name", kValue.c_str(), &found), 1);
  BXMLNodes all;
  ASSERT_EQ(xml_.SelectNodes("Menu/List/Game", &all), 1);
  EXPECT_EQ(all.GetNodeCounts(), 1);
  // Node text is stored as given (no normalisation) and found by the text form, whose
  // builder turns the backslash into a slash: the stored text with a slash is found.
  BXMLNode title;
  ASSERT_EQ(xml_.SelectSingleNode("Menu/List/Title", &title), 1);
  EXPECT_EQ(text_of(title), kValue);
  ASSERT_EQ(title.SetNodeName(kStored.c_str()), 1);
  EXPECT_EQ(xml_.SelectSingleNode("Title", kValue.c_str(), &found), 1);
  EXPECT_EQ(text_of(found), kStored);
  // A condition takes the value as it stands.
  BCondition cond("//Game");
  cond.AddCondition("Only", kShallow.c_str(), OP_EQUAL);
  EXPECT_EQ(xml_.SelectSingleNode("Game", &cond, &found), 1);
}

TEST_F(XmlGbkValues, ALeadByteWithoutItsTrailNeverTakesTheClosingQuote) {
  // Cut text can end in a lead byte. The ANSI conversion pairs a lead byte with whatever byte
  // follows, so a literal written as it stands would lose its closing quote to it.
  load("<Menu><List/></Menu>");
  BXMLNode list = node("Menu/List");
  const char* cut = "X\x81";
  const char* cut_before_quote = "a\x81'b\"";  // written with concat()
  for (const char* value : {cut, cut_before_quote}) {
    BXMLNode record;
    ASSERT_EQ(list.AddAttribute("Game", &record), 1);
    ASSERT_EQ(record.SetAttributeVal("Name", value), 1);
    ASSERT_EQ(record.SetAttributeVal("Kind", "k"), 1);
  }
  BXMLNodes found;
  ASSERT_EQ(xml_.SelectNodes("Game", "Name", cut, &found), 1);
  EXPECT_EQ(found.GetNodeCounts(), 1);
  EXPECT_EQ(xml_.SelectSingleNode("Game", "Name", cut, nullptr), 1);
  EXPECT_EQ(list.FindAttribute("Game", "Name", cut, &found), 1);
  EXPECT_EQ(found.GetNodeCounts(), 1);
  // The next predicate stays a predicate.
  BCondition cond("//Game");
  cond.AddCondition("Name", cut, OP_EQUAL);
  cond.AddCondition("Kind", "none", OP_EQUAL);
  ASSERT_EQ(xml_.SelectNodes("Game", &cond, &found), 1);
  EXPECT_EQ(found.GetNodeCounts(), 0);
  BCondition both("//Game");
  both.AddCondition("Name", cut_before_quote, OP_NOT_EQUAL);
  both.AddCondition("Kind", "k", OP_EQUAL);
  ASSERT_EQ(xml_.SelectNodes("Game", &both, &found), 1);
  EXPECT_GE(found.GetNodeCounts(), 1);
}

TEST(XmlGbkFiles, AGbkFileRoundTrips) {
  std::string folder = scratch_folder();
  std::string path = folder + "gbk.xml";
  write_bytes(path, "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<菜单 名称=\"" + kStored +
                        "\"><项>" + kShallow + "</项></菜单>\r\n");
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open(path.c_str()), 1) << xml.GetErrorInfo();
  BXMLNode root;
  ASSERT_EQ(xml.GetRoot(&root), 1);
  EXPECT_EQ(name_of(root), "菜单");
  EXPECT_EQ(root.GetAttributeVal("名称"), kStored);
  BXMLNode item;
  ASSERT_EQ(xml.SelectSingleNode("菜单/项", &item), 1);
  EXPECT_EQ(text_of(item), kShallow);
  if (!dom_saves_declared_encoding()) {
    GTEST_SKIP() << "this MSXML writes UTF-8 whatever the declaration names (Wine 8): a "
                    "GBK-declared document with GBK text does not read back";
  }
  ASSERT_EQ(root.AddChild("新", kValue.c_str(), nullptr), 1);
  ASSERT_EQ(xml.Save(), 1);
  // Written in GBK: the characters are there as GBK bytes.
  std::string bytes = read_bytes(path);
  EXPECT_NE(bytes.find(kValue), std::string::npos) << bytes;

  BXML again;
  ASSERT_EQ(again.Initialize(), 1);
  ASSERT_EQ(again.Open(path.c_str()), 1);
  BXMLNode added;
  ASSERT_EQ(again.SelectSingleNode("菜单/新", &added), 1);
  EXPECT_EQ(text_of(added), kValue);
  ASSERT_EQ(again.SelectSingleNode("菜单", "名称", kValue.c_str(), &added), 1);
}

TEST(XmlGbkFiles, ACreatedGb2312FileHoldsGbkOnlyCharacters) {
  if (!dom_reads_gb2312()) {
    GTEST_SKIP() << "this MSXML knows no \"gb2312\" (Wine 8): the created file's declaration "
                    "cannot be loaded or saved";
  }
  std::string folder = scratch_folder();
  std::string path = folder + "created.xml";
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open(path.c_str(), "游戏菜单", "1.0"), 1);
  BXMLNode root;
  ASSERT_EQ(xml.GetRoot(&root), 1);
  std::list<BAttrAndVal> pairs = {{"名称", kValue}, {"Only", kShallow}};
  ASSERT_EQ(root.AddAttribute("游戏", &pairs), 1);
  ASSERT_EQ(xml.Save(), 1);
  std::string bytes = read_bytes(path);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\"", 0), 0u);
  EXPECT_NE(bytes.find(kStored), std::string::npos) << "GBK bytes, not character references";

  BXML again;
  ASSERT_EQ(again.Initialize(), 1);
  ASSERT_EQ(again.Open(path.c_str()), 1) << again.GetErrorInfo();
  BXMLNode record;
  ASSERT_EQ(again.SelectSingleNode("游戏", "名称", kValue.c_str(), &record), 1);
  EXPECT_EQ(record.GetAttributeVal("Only"), kShallow);
  std::string version;
  EXPECT_EQ(again.GetVersion2(version), 1);
  EXPECT_EQ(version, "1.0");
}

}  // namespace
}  // namespace vx::test
