// BXMLNode attributes and records: attribute values, normalisation, and the record operations
// on child elements.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "xml/BCondition.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// Loads small documents from text, changes or searches them through BXMLNode handles, and reads
// the result back through the same handle or a fresh selection. "Attribute" has two meanings in
// the methods tested: GetAttributeVal and SetAttributeVal work on the XML attributes of an
// element, while AddAttribute, FindAttribute, DelAttribute and the Updata family work on whole
// child elements, called records here. Results are mostly compared as id lists such as "1,2",
// where "-" stands for a record without an id.
class XmlAttribute : public LoadedXml {
 protected:
  // A list element with three records and a comment.
  void load_records() {
    load(
        "<r><list>"
        "<Game id=\"1\" Name=\"A\" Kind=\"rpg\"/><!-- c -->"
        "<Game id=\"2\" Name=\"B\" Kind=\"rpg\"/>"
        "<Game id=\"3\" Name=\"C\" Kind=\"act\"/>"
        "</list></r>");
    // A selection fills the handle with the node and its document (an assignment would take
    // the node only).
    ASSERT_EQ(xml_.SelectSingleNode("r/list", &list_), 1);
  }
  // Filled by load_records() only. Tests that load a document of their own use a local handle and
  // leave this one empty.
  BXMLNode list_;
};

TEST_F(XmlAttribute, ValuesAreStoredNormalisedAndFoundAsFirstGiven) {
  load("<r><list/></r>");
  BXMLNode list = node("r/list");
  BXMLNode record;
  // Creates an empty Game element under the list and points the handle at it. The record is
  // already part of the document, so the value set next can be found by the searches below.
  ASSERT_EQ(list.AddAttribute("Game", &record), 1);
  const char* given = "C:\\Games\\RPG\\run.exe  ";
  ASSERT_EQ(record.SetAttributeVal("Path", given), 1);
  EXPECT_EQ(record.GetAttributeVal("Path"), "C:/Games/RPG/run.exe");
  BXMLNode found;
  // The stored text no longer equals what was given: the backslashes became slashes and the two
  // trailing blanks are gone. The search succeeds because it puts its own value through the same
  // change before comparing.
  ASSERT_EQ(list.FindAttribute("Game", "Path", given, &found), 1);
  EXPECT_EQ(found.GetAttributeVal("Path"), "C:/Games/RPG/run.exe");
  // The document's own selection normalises the same way.
  EXPECT_EQ(xml_.SelectSingleNode("Game", "Path", given, nullptr), 1);
}

TEST_F(XmlAttribute, ReadingValues) {
  load("<r a=\"12abc\" b=\"x\" c=\"\" d=\"-40000\"/>");
  std::string text = "kept";
  EXPECT_EQ(root_.GetAttributeVal("a", text), 1);
  EXPECT_EQ(text, "12abc");
  EXPECT_EQ(root_.GetAttributeVal("c", text), 1);
  EXPECT_EQ(text, "");
  text = "kept";
  EXPECT_EQ(root_.GetAttributeVal("missing", text), 0);
  EXPECT_EQ(root_.GetAttributeVal(nullptr, text), 0);
  EXPECT_EQ(text, "kept");
  // This form has no result code, so a missing attribute looks the same as one that is present and
  // empty, like c. Use the two-argument form where the difference matters.
  EXPECT_EQ(root_.GetAttributeVal("missing"), "");
  EXPECT_EQ(root_.GetAttributeVal("b"), "x");

  long l = 99;
  // The number is read up to the first character that is no digit, so "12abc" gives 12.
  EXPECT_EQ(root_.GetAttributeVal("a", l), 1);
  EXPECT_EQ(l, 12);
  // The result says that the attribute exists, not that its text is a number.
  EXPECT_EQ(root_.GetAttributeVal("b", l), 1);  // no leading digits
  EXPECT_EQ(l, 0);
  l = 99;
  EXPECT_EQ(root_.GetAttributeVal("missing", l), 0);
  EXPECT_EQ(l, 99);  // the long form leaves it
  short s = 99;
  EXPECT_EQ(root_.GetAttributeVal("missing", s), 0);
  EXPECT_EQ(s, 0);  // the short form clears it
  EXPECT_EQ(root_.GetAttributeVal("d", s), 1);
  // -40000 does not fit a 16-bit short and wraps: -40000 + 65536 = 25536.
  EXPECT_EQ(s, static_cast<short>(-40000));
  int i = 99;
  EXPECT_EQ(root_.GetAttributeVal("missing", i), 0);
  EXPECT_EQ(i, 99);
}

TEST_F(XmlAttribute, WritingValues) {
  load("<r>text</r>");
  // The type of the second argument picks the overload: 42L the long one, the cast the short one,
  // a plain 5 the int one.
  EXPECT_EQ(root_.SetAttributeVal("n", 42L), 1);
  EXPECT_EQ(root_.SetAttributeVal("s", static_cast<short>(-7)), 1);
  EXPECT_EQ(root_.SetAttributeVal("i", 5), 1);
  EXPECT_EQ(root_.GetAttributeVal("n"), "42");
  EXPECT_EQ(root_.GetAttributeVal("s"), "-7");
  EXPECT_EQ(root_.GetAttributeVal("i"), "5");
  EXPECT_EQ(root_.SetAttributeVal("n", "replaced"), 1);
  EXPECT_EQ(root_.GetAttributeVal("n"), "replaced");
  // Quotes and markup characters are passed as they are and come back unchanged. A caller that
  // escaped them itself would read the escapes back as text.
  EXPECT_EQ(root_.SetAttributeVal("q", "a\"b'c<&>"), 1);
  EXPECT_EQ(root_.GetAttributeVal("q"), "a\"b'c<&>");
  EXPECT_EQ(root_.SetAttributeVal(nullptr, "v"), 0);
  EXPECT_EQ(root_.SetAttributeVal("n", static_cast<const char*>(nullptr)), 0);
  if (strict_names()) {
    EXPECT_EQ(root_.SetAttributeVal("", "v"), 0);
  }
  // A text node is not an element.
  BXMLNode text = node("r/text()");
  EXPECT_EQ(text.SetAttributeVal("n", "v"), 0);
  // A handle that was never filled refers to no node, so the write reports 0.
  BXMLNode empty;
  EXPECT_EQ(empty.SetAttributeVal("n", "v"), 0);
  std::string out = "kept";
  EXPECT_EQ(text.GetAttributeVal("n", out), 0);
  EXPECT_EQ(out, "kept");
}

TEST_F(XmlAttribute, FindAttribute) {
  load_records();
  BXMLNode found;
  ASSERT_EQ(list_.FindAttribute("Game", "Kind", "rpg", &found), 1);
  EXPECT_EQ(found.GetAttributeVal("id"), "1");
  EXPECT_EQ(list_.FindAttribute("Game", "Kind", "none", &found), 0);
  // A failed search leaves the handle on the record found before. A caller that ignores the result
  // would go on working with the wrong record.
  EXPECT_EQ(found.GetAttributeVal("id"), "1");
  EXPECT_EQ(list_.FindAttribute("Game", "Kind", "act", static_cast<BXMLNode*>(nullptr)), 1);
  BXMLNodes all;
  ASSERT_EQ(list_.FindAttribute("Game", "Kind", "rpg", &all), 1);
  EXPECT_EQ(ids_of(all), "1,2");
  // The list form differs from the single form: a search without a match still returns 1 and
  // replaces the two earlier records by an empty list.
  ASSERT_EQ(list_.FindAttribute("Game", "Kind", "none", &all), 1);
  EXPECT_EQ(all.GetNodeCounts(), 0);
  // A null value is the empty text.
  ASSERT_EQ(root_.AddAttribute("Game", &found), 1);
  EXPECT_EQ(found.SetAttributeVal("Kind", ""), 1);
  EXPECT_EQ(root_.FindAttribute("Game", "Kind", nullptr, &found), 1);
  EXPECT_EQ(list_.FindAttribute(nullptr, "Kind", "rpg", &found), 0);
  EXPECT_EQ(list_.FindAttribute("Game", nullptr, "rpg", &all), 0);

  BCondition cond("Game");
  cond.AddCondition("Kind", "rpg", OP_EQUAL);
  cond.AddCondition("Name", "A", OP_NOT_EQUAL);
  // The two conditions must both hold. Kind "rpg" leaves records 1 and 2, and Name other than "A"
  // then drops record 1.
  ASSERT_EQ(list_.FindAttribute(&cond, &found), 1);
  EXPECT_EQ(found.GetAttributeVal("id"), "2");
  ASSERT_EQ(list_.FindAttribute(&cond, &all), 1);
  EXPECT_EQ(ids_of(all), "2");
  EXPECT_EQ(list_.FindAttribute(static_cast<BCondition*>(nullptr), &all), 0);
  // Records are looked for under this node only.
  BXMLNode other = node("r");
  // The root has a Game child of its own by now, but with an empty Kind; the "rpg" records sit one
  // level deeper, inside the list.
  EXPECT_EQ(other.FindAttribute("Game", "Kind", "rpg", &found), 0);
}

TEST_F(XmlAttribute, DelAttribute) {
  load_records();
  // Having nothing to delete counts as success, so a result of 1 does not prove that a record was
  // removed.
  EXPECT_EQ(list_.DelAttribute("Game", "Kind", "none"), 1);
  EXPECT_EQ(child_ids(list_), "1,2,3");
  // Every match goes, the record of the walk's second position included.
  EXPECT_EQ(list_.DelAttribute("Game", "Kind", "rpg"), 1);
  EXPECT_EQ(child_ids(list_), "3");
  // Record 3 is the only Game left in the document, so the search cannot pick another one.
  BXMLNode last = node("//Game");
  EXPECT_EQ(list_.DelAttribute(&last), 1);
  EXPECT_EQ(list_.GetAttributeCount(), 0);
  // The handle still refers to the node, but the node is no longer a child of the list, so a
  // second removal fails.
  EXPECT_EQ(list_.DelAttribute(&last), 0);
  EXPECT_EQ(list_.DelAttribute(static_cast<BXMLNode*>(nullptr)), 0);
  EXPECT_EQ(list_.DelAttribute(nullptr, "Kind", "rpg"), 0);
}

TEST_F(XmlAttribute, DelAttributeByConditionCannotRemoveDeeperRecords) {
  load("<r><list><Game id=\"1\" k=\"x\"/><sub><Game id=\"2\" k=\"x\"/></sub></list></r>");
  BXMLNode list = node("r/list");
  // The leading ".//" makes the condition reach every level below the list, and so find a record
  // that DelAttribute cannot remove.
  BCondition cond(".//Game");
  cond.AddCondition("k", "x", OP_EQUAL);
  // The direct child goes; the one below sub is no child of list and stays.
  EXPECT_EQ(list.DelAttribute(&cond), 0);
  BXMLNodes left;
  ASSERT_EQ(xml_.SelectNodes("//Game", &left), 1);
  // A result of 0 does not mean that nothing changed: record 1 was removed all the same.
  EXPECT_EQ(ids_of(left), "2");
  EXPECT_EQ(list.DelAttribute(static_cast<BCondition*>(nullptr)), 0);
}

TEST_F(XmlAttribute, AddAttributeWithAList) {
  load("<r><list/></r>");
  BXMLNode list = node("r/list");
  std::list<BAttrAndVal> pairs = {{"Name", "Game One "}, {"Path", "D:\\Games\\One"}};
  ASSERT_EQ(list.AddAttribute("Game", &pairs), 1);
  // The values are normalised in the caller's own list, not in a copy. "Game One " has lost its
  // blank by the time the call returns.
  EXPECT_EQ(pairs.front().strVal, "Game One");
  EXPECT_EQ(pairs.back().strVal, "D:/Games/One");
  BXMLNode record = node("r/list/Game");
  EXPECT_EQ(record.GetAttributeVal("Name"), "Game One");
  EXPECT_EQ(record.GetAttributeVal("Path"), "D:/Games/One");
  // A name given twice: the later value wins.
  std::list<BAttrAndVal> twice = {{"k", "first"}, {"k", "second"}};
  BXMLNodes games;
  ASSERT_EQ(list.AddAttribute("Game", &twice), 1);
  ASSERT_EQ(xml_.SelectNodes("r/list/Game", &games), 1);
  BXMLNode second;
  // AddAttribute appended a second Game instead of merging into the first. Items count from 0, so
  // index 1 is the new one.
  ASSERT_EQ(games.GetItem(1, &second), 1);
  EXPECT_EQ(second.GetAttributeVal("k"), "second");
  EXPECT_EQ(list.AddAttribute(nullptr, &pairs), 0);
  EXPECT_EQ(list.AddAttribute("Game", static_cast<std::list<BAttrAndVal>*>(nullptr)), 0);
  EXPECT_EQ(list.AddAttribute("Game", static_cast<BXMLNode*>(nullptr)), 0);
  // A failed attribute does not undo the record.
  std::list<BAttrAndVal> bad = {{"bad name", "v"}, {"ok", "v"}};
  // A blank is not allowed in an XML name, so the first pair cannot be set. The call goes on with
  // the second pair and still returns 1; a caller that needs every value has to read them back.
  EXPECT_EQ(list.AddAttribute("Bad", &bad), 1);
  EXPECT_EQ(node("r/list/Bad").GetAttributeVal("ok"), "v");
}

TEST_F(XmlAttribute, UpdataAttributeFindsTheRecordToChange) {
  load_records();
  BXMLNode record;
  // Despite its name the call changes nothing. It looks the record up and hands it out, and the
  // caller does the writing.
  ASSERT_EQ(list_.UpdataAttribute("Game", "Name", "B", &record), 1);
  ASSERT_EQ(record.SetAttributeVal("Name", "B2"), 1);
  EXPECT_EQ(node("//Game[@id='2']").GetAttributeVal("Name"), "B2");
  // Stricter than FindAttribute, where a null value means the empty text and a null node makes an
  // existence test. Both are refused here, although a record named "A" exists.
  EXPECT_EQ(list_.UpdataAttribute("Game", "Name", nullptr, &record), 0);
  EXPECT_EQ(list_.UpdataAttribute("Game", "Name", "A", nullptr), 0);
  BCondition cond("Game");
  cond.AddCondition("id", "3", OP_EQUAL);
  ASSERT_EQ(list_.UpdataAttribute(&cond, &record), 1);
  EXPECT_EQ(record.GetAttributeVal("Name"), "C");
  EXPECT_EQ(list_.UpdataAttribute(&cond, nullptr), 0);
}

TEST_F(XmlAttribute, UpdataAttribute2ReplacesTheRecordByAnEmptyOneAtTheEnd) {
  load_records();
  BXMLNode fresh;
  ASSERT_EQ(list_.UpdataAttribute2("Game", "id", "1", &fresh), 1);
  // Record 1 is gone with all its values, and an empty Game stands at the end. The caller has to
  // fill in everything again, the id included, and cannot count on the old position.
  EXPECT_EQ(child_ids(list_), "2,3,-");
  EXPECT_EQ(name_of(fresh), "Game");
  EXPECT_EQ(fresh.GetAttributeVal("Name"), "");
  EXPECT_EQ(fresh.GetAttributeCount(), 0);
  ASSERT_EQ(fresh.SetAttributeVal("id", "4"), 1);
  EXPECT_EQ(child_ids(list_), "2,3,4");
  // Without a match no empty record is added.
  EXPECT_EQ(list_.UpdataAttribute2("Game", "id", "9", &fresh), 0);
  // The missing handle is noticed before anything is removed: record 2 is still there in the check
  // below.
  EXPECT_EQ(list_.UpdataAttribute2("Game", "id", "2", nullptr), 0);
  EXPECT_EQ(child_ids(list_), "2,3,4");
}

TEST_F(XmlAttribute, UpdataAttributesSetsTheListOnEveryMatch) {
  load_records();
  std::list<BAttrAndVal> pairs = {{"Kind", "game\\s "}, {"New", "1"}};
  // The update overwrites the very value that was searched for. Both matches still receive the
  // list, so changing the first does not lose the second.
  ASSERT_EQ(list_.UpdataAttributes("Game", "Kind", "rpg", &pairs), 1);
  EXPECT_EQ(pairs.front().strVal, "game\\s ");  // the caller's list stays as it was
  BXMLNodes changed;
  ASSERT_EQ(xml_.SelectNodes("Game", "New", "1", &changed), 1);
  EXPECT_EQ(ids_of(changed), "1,2");
  EXPECT_EQ(node("//Game[@id='1']").GetAttributeVal("Kind"), "game/s");
  EXPECT_EQ(node("//Game[@id='3']").GetAttributeVal("New"), "");
  EXPECT_EQ(list_.UpdataAttributes("Game", "Kind", "none", &pairs), 1);
  // No record has Kind "rpg" any more, but a search without a match returns 1, as the line above
  // shows. The 0 comes from the null list.
  EXPECT_EQ(list_.UpdataAttributes("Game", "Kind", "rpg", nullptr), 0);
  BCondition cond("Game");
  cond.AddCondition("id", "3", OP_EQUAL);
  ASSERT_EQ(list_.UpdataAttributes(&cond, &pairs), 1);
  EXPECT_EQ(node("//Game[@id='3']").GetAttributeVal("New"), "1");
  EXPECT_EQ(list_.UpdataAttributes(static_cast<BCondition*>(nullptr), &pairs), 0);
  EXPECT_EQ(list_.UpdataAttributes(&cond, nullptr), 0);
}

TEST_F(XmlAttribute, GetAttributeCountCountsElementChildren) {
  load_records();
  // The list has four child nodes, and the comment between the records is not counted.
  EXPECT_EQ(list_.GetAttributeCount(), 3);
  BXMLNode record = node("//Game");
  // The record carries three XML attributes and still counts 0, because only child elements are
  // counted.
  EXPECT_EQ(record.GetAttributeCount(), 0);
  ASSERT_EQ(record.SetNodeName("text only"), 1);
  EXPECT_EQ(record.GetAttributeCount(), 0);
}

}  // namespace
}  // namespace vx::test
