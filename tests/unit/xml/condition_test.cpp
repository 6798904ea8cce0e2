// Query builders, BCondition, and the document's selections.
#include <gtest/gtest.h>

#include <string>

#include "xml/BCondition.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// Exposes the operator texts.
class OpTexts : public BCondition {
 public:
  // Takes a plain int so that values with no operator of their own, such as -1 or 7, can be asked
  // for too.
  std::string op(int value) const { return GetOp(static_cast<OpCondtion>(value)); }
};

// MakeSearchPath puts "//" in front and so searches at any depth; MakeSearchPath2 leaves the path
// relative. With two arguments the element's text is compared, with three an attribute. The value
// loses its trailing blanks before it is quoted. XPath 1.0 has no escape inside a literal, so a
// value with both kinds of quote is cut at each single quote: a'b"c becomes the pieces a, ' and
// b"c, joined by concat(). A value that begins with the single quote gets an empty first piece.
TEST(XmlSearchPath, Builders) {
  struct Case {
    std::string built;
    std::string expected;
  } cases[] = {
      {BXML::MakeSearchPath("Game", "Path", "C:\\Games\\RPG\\ "), "//Game[@Path='C:/Games/RPG/']"},
      {BXML::MakeSearchPath2("Item", "abc"), "Item[.='abc']"},
      {BXML::MakeSearchPath("Item", "abc  "), "//Item[.='abc']"},
      {BXML::MakeSearchPath2("list/Game", "Name", "x"), "list/Game[@Name='x']"},
      // Backslashes anywhere in the result become slashes.
      {BXML::MakeSearchPath("a\\b", "v"), "//a/b[.='v']"},
      {BXML::MakeSearchPath2("a\\b", "c", "v"), "a/b[@c='v']"},
      // Null arguments are empty texts.
      {BXML::MakeSearchPath(nullptr, nullptr, nullptr), "//[@='']"},
      {BXML::MakeSearchPath2(nullptr, nullptr), "[.='']"},
      // Quotes: single quotes call for double ones, both for concat().
      {BXML::MakeSearchPath("G", "N", "it's"), "//G[@N=\"it's\"]"},
      {BXML::MakeSearchPath("G", "N", "say \"hi\""), "//G[@N='say \"hi\"']"},
      {BXML::MakeSearchPath("G", "N", "a'b\"c"), "//G[@N=concat('a',\"'\",'b\"c')]"},
      {BXML::MakeSearchPath("G", "N", "'\""), "//G[@N=concat('',\"'\",'\"')]"},
      // 淺 (9C 5C) keeps its trail byte.
      {BXML::MakeSearchPath2("G", "N", "\x9C\x5C\\"), "G[@N='\x9C\x5C/']"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(XmlCondition, Texts) {
  BCondition empty;
  // EXPECT_STREQ tells a null pointer from an empty text, so a condition that was never filled has
  // to return real, empty strings.
  EXPECT_STREQ(empty.GetElment(), "");
  EXPECT_STREQ(empty.GetCondion(), "");

  BCondition cond("list/item");
  cond.AddCondition("id", "5", OP_EQUAL);
  cond.AddCondition("name", "x", OP_NOT_EQUAL);
  // Each AddCondition appends one more bracket to the query. Brackets in a row must all hold, and
  // the element name is kept apart from them.
  EXPECT_STREQ(cond.GetCondion(), "list/item[@id='5'][@name!='x']");
  EXPECT_STREQ(cond.GetElment(), "list/item");

  // SetElment appends the name to the query.
  BCondition item("Item");
  item.SetElment("Sub");
  // The stored name is replaced, while the query only grows. No separator is put between the two
  // parts, so "Item" and "Sub" run together as "ItemSub".
  EXPECT_STREQ(item.GetElment(), "Sub");
  EXPECT_STREQ(item.GetCondion(), "ItemSub");

  // No normalisation: blanks and backslashes stay; quotes are handled.
  BCondition raw("G");
  raw.AddCondition("p", "a\\b ", OP_EQUAL);
  raw.AddCondition("q", "it's", OP_GREATER_EQUAL);
  raw.AddCondition("r", "'\"", OP_LESS);
  EXPECT_STREQ(raw.GetCondion(), "G[@p='a\\b '][@q>=\"it's\"][@r<concat('',\"'\",'\"')]");
  // An incomplete condition is dropped whole, without leaving half a bracket behind. The search
  // path builders differ here: they take null as the empty text.
  raw.AddCondition(nullptr, "x", OP_EQUAL);
  raw.AddCondition("x", nullptr, OP_EQUAL);
  EXPECT_STREQ(raw.GetCondion(), "G[@p='a\\b '][@q>=\"it's\"][@r<concat('',\"'\",'\"')]");

  // An operator outside the table adds nothing between the name and the value.
  BCondition seven("G");
  seven.AddCondition("a", "v", static_cast<OpCondtion>(7));
  // The text that results is no valid query. Nothing is reported at this point; the failure shows
  // only when a selection runs it.
  EXPECT_STREQ(seven.GetCondion(), "G[@a'v']");

  BCondition copy(cond);
  EXPECT_STREQ(copy.GetCondion(), cond.GetCondion());
  // Assignment replaces both texts, so nothing of the "list/item" query copied before remains.
  copy = item;
  EXPECT_STREQ(copy.GetCondion(), "ItemSub");
  EXPECT_STREQ(copy.GetElment(), "Sub");
}

TEST(XmlCondition, OperatorTexts) {
  OpTexts t;
  const char* expected[] = {"=", ">", ">=", "<", "<=", "!=", "", ""};
  // The operator's number is the index into the expected texts, so the order of the enumeration is
  // checked along with the texts.
  for (int v = 0; v < 8; ++v) EXPECT_EQ(t.op(v), expected[v]) << v;
  EXPECT_EQ(t.op(-1), "");
}

class XmlSelection : public LoadedXml {
 protected:
  // The records are chosen so that wrong matches show. Records 1 and 4 share a Name, and the text
  // of record 4 equals the Name of record 2, which tells a text search from an attribute search.
  // Rank 12 sorts before 5 and 7 as text but after them as a number.
  void SetUp() override {
    load(
        "<Menu><List>"
        "<View id=\"1\" Name=\"RPG\" Rank=\"5\">first</View>"
        "<View id=\"2\" Name=\"it's\" Rank=\"12\">second</View>"
        "<View id=\"3\" Name=\"a'b&quot;c\" Rank=\"7\">third</View>"
        "<View id=\"4\" Name=\"RPG\" Rank=\"3\">it's</View>"
        "</List></Menu>");
  }
};

TEST_F(XmlSelection, PlainPaths) {
  BXMLNodes views;
  ASSERT_EQ(xml_.SelectNodes("Menu/List/View", &views), 1);
  EXPECT_EQ(ids_of(views), "1,2,3,4");
  BXMLNode first;
  ASSERT_EQ(xml_.SelectSingleNode("Menu/List/View", &first), 1);
  EXPECT_EQ(first.GetAttributeVal("id"), "1");
  // The filled handle carries the document.
  EXPECT_EQ(first.AddChild("x", nullptr), 1);

  // No match: the list form runs and gives an empty list; the single form fails.
  ASSERT_EQ(xml_.SelectNodes("Menu/None", &views), 1);
  EXPECT_EQ(views.GetNodeCounts(), 0);
  EXPECT_EQ(xml_.SelectSingleNode("Menu/None", &first), 0);
  // The failed selection did not clear the handle, which still refers to record 1.
  EXPECT_EQ(first.GetAttributeVal("id"), "1");
}

TEST_F(XmlSelection, InvalidQueriesFailAndKeepTheHandles) {
  BXMLNodes views;
  BXMLNode view;
  ASSERT_EQ(xml_.SelectNodes("//View", &views), 1);
  ASSERT_EQ(xml_.SelectSingleNode("//View", &view), 1);
  // The first three queries are malformed. The last is correct XPath but yields a number instead
  // of nodes, and is refused in the same way.
  for (const char* bad : {"//View[", "]]", "//View[@Name='x'", "count(//View)"}) {
    // 0 from the list form means that the query could not be run; a correct query without a match
    // returns 1 and an empty list.
    EXPECT_EQ(xml_.SelectNodes(bad, &views), 0) << bad;
    EXPECT_EQ(xml_.SelectSingleNode(bad, &view), 0) << bad;
  }
  EXPECT_EQ(views.GetNodeCounts(), 4);
  EXPECT_EQ(view.GetAttributeVal("id"), "1");
}

TEST_F(XmlSelection, AttributeAndTextForms) {
  BXMLNodes views;
  // The bare name "View" finds records two levels below the root element, so this form searches at
  // any depth.
  ASSERT_EQ(xml_.SelectNodes("View", "Name", "RPG", &views), 1);
  EXPECT_EQ(ids_of(views), "1,4");
  BXMLNode view;
  // The trailing blanks are cut before the comparison. Records 1 and 4 both match, and the first
  // in document order is taken.
  ASSERT_EQ(xml_.SelectSingleNode("View", "Name", "RPG  ", &view), 1);
  EXPECT_EQ(view.GetAttributeVal("id"), "1");
  // A null node makes an existence test.
  EXPECT_EQ(xml_.SelectSingleNode("View", "Name", "RPG", nullptr), 1);
  EXPECT_EQ(xml_.SelectSingleNode("View", "Name", "none", nullptr), 0);
  // The list form accepts a null output here too, while the plain path, text and condition forms
  // refuse it.
  EXPECT_EQ(xml_.SelectNodes("View", "Name", "RPG", nullptr), 1);
  // The text form compares the element's text.
  ASSERT_EQ(xml_.SelectSingleNode("View", "second", &view), 1);
  EXPECT_EQ(view.GetAttributeVal("id"), "2");
  // Record 2 has the same words in its Name, but only record 4 has them as its text.
  ASSERT_EQ(xml_.SelectNodes("List/View", "it's", &views), 1);
  EXPECT_EQ(ids_of(views), "4");
}

TEST_F(XmlSelection, QuotedValuesFindExactlyTheirRecords) {
  struct Case {
    const char* value;
    const char* ids;
  } cases[] = {
      {"it's", "2"},
      {"a'b\"c", "3"},
      {"it", ""},
      // A value cannot change the rest of the query.
      {"x' or '1'='1", ""},
      {"x\" or \"1\"=\"1", ""},
      {"RPG'] | //View[@id='2", ""},
      {"RPG\"] | //View[@id=\"2", ""},
  };
  // Each value goes through four routes that build the query: both selections, FindAttribute, and
  // a condition. Placed unchanged between single quotes, x' or '1'='1 would turn the test into
  // [@Name='x' or '1'='1'], which is true for every View; quoted properly it is just a Name that
  // no record has.
  for (const Case& c : cases) {
    BXMLNodes views;
    ASSERT_EQ(xml_.SelectNodes("View", "Name", c.value, &views), 1) << c.value;
    EXPECT_EQ(ids_of(views), c.ids) << c.value;
    BXMLNode record;
    // An empty id list means that no record is expected, and the single form reports that as 0
    // where the list form returns 1.
    EXPECT_EQ(xml_.SelectSingleNode("View", "Name", c.value, &record), *c.ids ? 1 : 0) << c.value;
    BXMLNode list = node("Menu/List");
    EXPECT_EQ(list.FindAttribute("View", "Name", c.value, &views), 1) << c.value;
    EXPECT_EQ(ids_of(views), c.ids) << c.value;
    BCondition cond("//View");
    cond.AddCondition("Name", c.value, OP_EQUAL);
    ASSERT_EQ(xml_.SelectNodes("View", &cond, &views), 1) << c.value;
    EXPECT_EQ(ids_of(views), c.ids) << c.value;
  }
}

TEST_F(XmlSelection, Conditions) {
  BCondition cond("Menu/List/View");
  cond.AddCondition("Name", "RPG", OP_EQUAL);
  cond.AddCondition("Rank", "4", OP_GREATER);
  BXMLNodes views;
  ASSERT_EQ(xml_.SelectNodes("View", &cond, &views), 1);
  // The Name condition leaves records 1 and 4. Rank 5 is greater than 4 and stays, Rank 3 is not.
  EXPECT_EQ(ids_of(views), "1");
  BXMLNode view;
  ASSERT_EQ(xml_.SelectSingleNode("View", &cond, &view), 1);
  EXPECT_EQ(view.GetAttributeVal("id"), "1");
  // The query engine's comparison: numbers for the relational operators.
  struct Case {
    OpCondtion op;
    const char* value;
    const char* ids;
  } cases[] = {
      {OP_GREATER, "6", "2,3"},    {OP_GREATER_EQUAL, "7", "2,3"}, {OP_LESS, "5", "4"},
      {OP_LESS_EQUAL, "5", "1,4"}, {OP_NOT_EQUAL, "5", "2,3,4"},   {OP_EQUAL, "12", "2"},
  };
  // With OP_GREATER and "6" the result is records 2 and 3, of Rank 12 and 7. A comparison as text
  // would lose the 12, since "1" sorts before "6".
  for (const Case& c : cases) {
    BCondition rank("//View");
    rank.AddCondition("Rank", c.value, c.op);
    // No element is called "x", yet the records are found: the query comes from the condition
    // alone. The first argument still must not be null.
    ASSERT_EQ(xml_.SelectNodes("x", &rank, &views), 1) << rank.GetCondion();
    EXPECT_EQ(ids_of(views), c.ids) << rank.GetCondion();
  }
  // Operator 7 makes no comparison: the query is invalid.
  BCondition seven("//View");
  seven.AddCondition("Name", "RPG", static_cast<OpCondtion>(7));
  EXPECT_EQ(xml_.SelectNodes("View", &seven, &views), 0);
  EXPECT_EQ(xml_.SelectSingleNode("View", &seven, &view), 0);
}

TEST_F(XmlSelection, RequiredArguments) {
  BXMLNode n;
  BXMLNodes l;
  // The condition is valid and matches all four records, so a 0 below is due to the missing
  // argument and not to the query.
  BCondition c("//View");
  // Each row lists a call with one required argument missing.
  EXPECT_EQ(xml_.SelectSingleNode(nullptr, &n), 0);
  // The cast picks the overload, since a bare nullptr would fit more than one parameter type.
  EXPECT_EQ(xml_.SelectSingleNode("//View", static_cast<BXMLNode*>(nullptr)), 0);
  EXPECT_EQ(xml_.SelectNodes(nullptr, &l), 0);
  EXPECT_EQ(xml_.SelectNodes("//View", static_cast<BXMLNodes*>(nullptr)), 0);
  EXPECT_EQ(xml_.SelectSingleNode(nullptr, "first", &n), 0);
  EXPECT_EQ(xml_.SelectSingleNode("View", "first", static_cast<BXMLNode*>(nullptr)), 0);
  EXPECT_EQ(xml_.SelectNodes(nullptr, "first", &l), 0);
  // A search for an empty text would run and return 1 with an empty list, so this 0 means that the
  // list form refuses a null value. The single form takes it as the empty text.
  EXPECT_EQ(xml_.SelectNodes("View", static_cast<const char*>(nullptr), &l), 0);
  EXPECT_EQ(xml_.SelectNodes("View", "first", static_cast<BXMLNodes*>(nullptr)), 0);
  EXPECT_EQ(xml_.SelectSingleNode(nullptr, "Name", "RPG", &n), 0);
  EXPECT_EQ(xml_.SelectSingleNode("View", nullptr, "RPG", &n), 0);
  EXPECT_EQ(xml_.SelectNodes(nullptr, "Name", "RPG", &l), 0);
  EXPECT_EQ(xml_.SelectNodes("View", nullptr, "RPG", &l), 0);
  EXPECT_EQ(xml_.SelectSingleNode(nullptr, &c, &n), 0);
  EXPECT_EQ(xml_.SelectSingleNode("View", static_cast<BCondition*>(nullptr), &n), 0);
  EXPECT_EQ(xml_.SelectSingleNode("View", &c, static_cast<BXMLNode*>(nullptr)), 0);
  EXPECT_EQ(xml_.SelectNodes(nullptr, &c, &l), 0);
  EXPECT_EQ(xml_.SelectNodes("View", static_cast<BCondition*>(nullptr), &l), 0);
  EXPECT_EQ(xml_.SelectNodes("View", &c, static_cast<BXMLNodes*>(nullptr)), 0);
  // None of the failed calls put anything into the two handles, which are still as they were
  // constructed.
  EXPECT_FALSE(n.GetNodePtr());
  EXPECT_FALSE(l.GetNodeListPtr());
  // A null value of the text form is the empty text.
  EXPECT_EQ(xml_.SelectSingleNode("View", static_cast<const char*>(nullptr), &n), 0);
  // Without a document every selection fails.
  BXML none;
  // With a document loaded, a list selection without a match returns 1. The 0 tells the caller
  // that there was nothing to search.
  EXPECT_EQ(none.SelectNodes("//View", &l), 0);
  EXPECT_EQ(none.SelectSingleNode("View", "Name", "RPG", nullptr), 0);
}

}  // namespace
}  // namespace vx::test
