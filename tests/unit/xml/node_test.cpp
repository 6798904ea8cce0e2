// BXMLNode and BXMLNodes: text, children, element-only counting and indexing, handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// load() must run first in each test: it fills xml_ and root_, which node() and the tests then
// use.
class XmlNode : public LoadedXml {};

TEST_F(XmlNode, CountingAndIndexingSeeElementsOnly) {
  load("<r><list><a id=\"1\"/><!-- note --><b id=\"2\"/></list></r>");
  BXMLNode list = node("r/list");
  EXPECT_EQ(list.HasChildren(), 1);
  BXMLNodes children;
  ASSERT_EQ(list.GetChildren(&children), 1);
  // Items are all DOM children, a, the comment and b, so 3; nodes are the elements among them, so
  // 2.
  EXPECT_EQ(children.GetItemCounts(), 3);
  EXPECT_EQ(children.GetNodeCounts(), 2);
  BXMLNode item;
  // The index counts elements: 1 skips the comment at DOM position 1 and gives b at position 2.
  ASSERT_EQ(children.GetItem(1, &item), 1);
  EXPECT_EQ(item.GetAttributeVal("id"), "2");
  // Beyond the element items the handle keeps what it held.
  EXPECT_EQ(children.GetItem(2, &item), 0);
  EXPECT_EQ(children.GetItem(-1, &item), 0);
  EXPECT_EQ(item.GetAttributeVal("id"), "2");
  EXPECT_EQ(children.GetItem(0, nullptr), 0);
}

TEST_F(XmlNode, AListWithoutElements) {
  load("<r>only text</r>");
  // The text node is a child, but HasChildren asks for elements. The list below therefore has 1
  // item and 0 nodes.
  EXPECT_EQ(root_.HasChildren(), 0);
  BXMLNodes children;
  ASSERT_EQ(root_.GetChildren(&children), 1);
  EXPECT_EQ(children.GetItemCounts(), 1);
  EXPECT_EQ(children.GetNodeCounts(), 0);
  EXPECT_EQ(root_.GetChildren(nullptr), 0);
}

TEST(XmlNodes, AnEmptyListHandle) {
  BXMLNodes nodes;
  // -1 tells a handle without a list from a list without elements, which counts 0.
  EXPECT_EQ(nodes.GetNodeCounts(), -1);
  BXMLNode item;
  EXPECT_EQ(nodes.GetItem(0, &item), 0);
  EXPECT_THROW(nodes.GetItemCounts(), dom::DomError);
  long count = 7;
  // The try_ form reports the same failure as a code instead of throwing, and leaves the output at
  // 7.
  EXPECT_TRUE(dom::hr::failed(nodes.try_get_item_counts(&count)));
  EXPECT_EQ(count, 7);
}

TEST_F(XmlNode, TheChildListIsLive) {
  load("<r><a id=\"1\"/><a id=\"2\"/><a id=\"3\"/></r>");
  // The list is fetched once. The removal and the addition below must show through this same
  // handle, without another GetChildren.
  BXMLNodes children;
  ASSERT_EQ(root_.GetChildren(&children), 1);
  BXMLNode second;
  ASSERT_EQ(children.GetItem(1, &second), 1);
  ASSERT_EQ(root_.RemoveChild(&second), 1);
  EXPECT_EQ(children.GetNodeCounts(), 2);
  EXPECT_EQ(ids_of(children), "1,3");
  ASSERT_EQ(root_.AddChild("a", nullptr), 1);
  EXPECT_EQ(children.GetItemCounts(), 3);
}

// The ids of a list's element items, found by a plain walk of the DOM list: what GetItem(i)
// must answer at each i.
std::vector<std::string> element_ids(const BXMLNodes& nodes) {
  std::vector<std::string> ids;
  // Goes through the DOM functions and not through GetItem, so that the expected answers do not
  // depend on the code under test.
  dom::NodeListPtr list = nodes.GetNodeListPtr();
  for (long i = 0; i < dom::get_length(list); ++i) {
    dom::NodePtr item = dom::get_item(list, i);
    if (dom::get_node_type(item) != dom::node_type::kElement) continue;
    std::string id;
    // Reading an attribute needs no document, so the temporary handle gets an empty one.
    BXMLNode(item, dom::DocPtr()).GetAttributeVal("id", id);
    ids.push_back(id);
  }
  return ids;
}

// Asks GetItem for each index in the order given and checks each answer against the walk.
void expect_items_in_order(const BXMLNodes& nodes, const std::vector<long>& order) {
  // Taken once per call, so the list must not change while the order is walked; after a change the
  // tests call this function again. Each index must be below the number of elements.
  const std::vector<std::string> expected = element_ids(nodes);
  for (long i : order) {
    SCOPED_TRACE("index " + std::to_string(i));
    BXMLNode item;
    ASSERT_EQ(nodes.GetItem(i, &item), 1);
    std::string id;
    item.GetAttributeVal("id", id);
    EXPECT_EQ(id, expected[static_cast<std::size_t>(i)]);
  }
}

TEST_F(XmlNode, GetItemAnswersEveryIndexInAnyOrder) {
  // Elements among text, comments and an instruction, at the start, in runs and at the end.
  std::string body;
  // Element 0 has a text, a comment and an instruction before it, element 21 a text and a comment,
  // element 1 nothing. With 14 texts, 6 comments, 4 instructions and the end comment, 65 items
  // hold the 40 elements.
  for (int i = 0; i < 40; ++i) {
    if (i % 3 == 0) body += "t";
    if (i % 7 == 0) body += "<!--c-->";
    if (i % 11 == 0) body += "<?p?>";
    body += "<e id=\"" + std::to_string(i) + "\"/>";
  }
  load("<r>" + body + "<!--end--></r>");
  BXMLNodes children;
  ASSERT_EQ(root_.GetChildren(&children), 1);
  BXMLNodes selected;  // every kind of node, as a selection
  ASSERT_EQ(xml_.SelectNodes("r/node()", &selected), 1);
  ASSERT_GT(selected.GetItemCounts(), 40);

  std::vector<long> forward(40);
  std::iota(forward.begin(), forward.end(), 0L);
  std::vector<long> backward(forward.rbegin(), forward.rend());
  std::vector<long> shuffled = forward;
  // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5321));
  // Covers the same index twice, one step on, a step back and jumps between the two ends, in case
  // an answer depends on the one before.
  std::vector<long> repeated = {3, 3, 4, 4, 2, 39, 39, 0, 0, 38, 1};
  const struct {
    const char* name;
    const BXMLNodes* nodes;
  } lists[] = {{"child list", &children}, {"selection", &selected}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    // The orders run over indexes 0 to 39, so both lists must have exactly 40 elements before they
    // are walked.
    ASSERT_EQ(l.nodes->GetNodeCounts(), 40);
    for (const auto* order : {&forward, &backward, &shuffled, &repeated}) {
      expect_items_in_order(*l.nodes, *order);
    }
    // Out of range, after a walk has reached the end: 0, and the handle keeps what it held.
    BXMLNode item;
    ASSERT_EQ(l.nodes->GetItem(39, &item), 1);
    EXPECT_EQ(l.nodes->GetItem(40, &item), 0);
    EXPECT_EQ(l.nodes->GetItem(-1, &item), 0);
    EXPECT_EQ(l.nodes->GetItem(1000, &item), 0);
    EXPECT_EQ(item.GetAttributeVal("id"), "39");
  }
}

TEST_F(XmlNode, GetItemCountsAfreshWhenTheListChanges) {
  load("<r><e id=\"0\"/><e id=\"1\"/><!--c--><e id=\"2\"/><e id=\"3\"/><e id=\"4\"/></r>");
  BXMLNodes children;
  ASSERT_EQ(root_.GetChildren(&children), 1);
  // The walk ends at index 3, so the element removed next stands in front of the item found last.
  // What was index 3, id 3, becomes index 2.
  expect_items_in_order(children, {0, 1, 2, 3});
  // Elements go before and after the last item found, and one comes in as a comment goes:
  // the length stays the same, the elements before the found one do not.
  BXMLNode first = node("r/e[@id='0']");
  ASSERT_EQ(root_.RemoveChild(&first), 1);
  expect_items_in_order(children, {2, 3, 0, 1});
  BXMLNode comment;
  ASSERT_EQ(xml_.SelectSingleNode("r/comment()", &comment), 1);
  // Before this the list has 4 elements and the comment, 5 items; after the AddChild below it has
  // 5 elements, again 5 items. A check of the length alone would not notice the change.
  ASSERT_EQ(root_.RemoveChild(&comment), 1);
  BXMLNode added;
  ASSERT_EQ(root_.AddChild("e", &added), 1);
  added.SetAttributeVal("id", "5");
  EXPECT_EQ(children.GetNodeCounts(), 5);
  expect_items_in_order(children, {3, 4, 0, 1, 2});
  // The text of an item changing its children is a change too.
  BXMLNode third;
  ASSERT_EQ(children.GetItem(2, &third), 1);
  // Replaces all five elements with one text node. The list still exists, so its element count is
  // 0 and not -1, and index 2 has no answer any more.
  ASSERT_EQ(root_.SetNodeName("only text"), 1);
  EXPECT_EQ(children.GetItem(2, &third), 0);
  EXPECT_EQ(children.GetNodeCounts(), 0);
}

TEST_F(XmlNode, AHandleGivenAnotherListCountsInThatOne) {
  // Lists of the same length whose elements stand in other places.
  load(
      "<r><a><e id=\"a0\"/><e id=\"a1\"/><e id=\"a2\"/><!--c--><!--c--></a>"
      "<b><!--c--><e id=\"b0\"/><!--c--><e id=\"b1\"/><e id=\"b2\"/></b></r>");
  // Both lists have 5 items, but the elements stand at positions 0, 1, 2 in the first and 1, 3, 4
  // in the second. Index 2 is position 2 in one and 4 in the other, so a position kept from the
  // first list would miss b2.
  BXMLNodes nodes;
  ASSERT_EQ(xml_.SelectNodes("r/a/node()", &nodes), 1);
  BXMLNode item;
  ASSERT_EQ(nodes.GetItem(2, &item), 1);
  BXMLNodes others;
  ASSERT_EQ(xml_.SelectNodes("r/b/node()", &others), 1);
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas can capture nothing: the handles and the document
    // object come in as arguments.
    void (*fill)(BXMLNodes& nodes, const BXMLNodes& others, BXML& xml);
  } cases[] = {
      {"assigned", [](BXMLNodes& n, const BXMLNodes& o, BXML&) { n = o; }},
      {"selected again",
       [](BXMLNodes& n, const BXMLNodes&, BXML& x) { x.SelectNodes("r/b/node()", &n); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts over from the first list with an item already found in it; otherwise the
    // second case would begin on the list that the first one left behind.
    ASSERT_EQ(xml_.SelectNodes("r/a/node()", &nodes), 1);
    ASSERT_EQ(nodes.GetItem(2, &item), 1);
    c.fill(nodes, others, xml_);
    ASSERT_EQ(nodes.GetItem(2, &item), 1);
    EXPECT_EQ(item.GetAttributeVal("id"), "b2");
    // Asks for a lower index after a higher one, so the step back is checked in the new list as
    // well.
    ASSERT_EQ(nodes.GetItem(1, &item), 1);
    EXPECT_EQ(item.GetAttributeVal("id"), "b1");
  }
}

TEST_F(XmlNode, NodeTextAsNumbers) {
  load("<r><n>42 apples</n><n>apples</n><n>  -17x</n><n>70000</n><n>+8</n></r>");
  // Leading blanks and a sign are accepted, the number ends at the first character that is not a
  // digit, and text without a number gives 0. As a 16-bit short, 70000 wraps to 70000 - 65536 =
  // 4464.
  struct Case {
    const char* path;
    long as_long;
    short as_short;
  } cases[] = {
      {"r/n[1]", 42, 42},   {"r/n[2]", 0, 0},
      {"r/n[3]", -17, -17}, {"r/n[4]", 70000, static_cast<short>(70000)},
      {"r/n[5]", 8, 8},
  };
  for (const Case& c : cases) {
    BXMLNode n = node(c.path);
    // No case expects -1, so an output that was not written would show.
    long l = -1;
    short s = -1;
    int i = -1;
    // 1 means that the text was read, not that it held a number: "apples" succeeds too, with 0.
    EXPECT_EQ(n.GetNodeName(l), 1) << c.path;
    EXPECT_EQ(l, c.as_long) << c.path;
    EXPECT_EQ(n.GetNodeName(s), 1) << c.path;
    EXPECT_EQ(s, c.as_short) << c.path;
    EXPECT_EQ(n.GetNodeName(i), 1) << c.path;
    EXPECT_EQ(i, c.as_long) << c.path;
  }
}

TEST(XmlNodeHandle, AnEmptyHandleFailsAndLeavesOutputsAlone) {
  BXMLNode empty;
  // The starting values are neither empty nor 0, so a failing call that cleared its output would
  // be noticed.
  std::string text = "kept";
  long l = 5;
  short s = 6;
  EXPECT_EQ(empty.GetNodeName(text), 0);
  EXPECT_EQ(empty.GetNodeName(l), 0);
  EXPECT_EQ(empty.GetNodeName(s), 0);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(l, 5);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(empty.SetNodeName("x"), 0);
  EXPECT_EQ(empty.HasChildren(), 0);
  EXPECT_EQ(empty.AddChild("x", nullptr), 0);
  EXPECT_EQ(empty.RemoveAllChildren(), 0);
  EXPECT_EQ(empty.GetAttributeCount(), 0);
  EXPECT_FALSE(empty.GetNodePtr());
}

TEST_F(XmlNode, SetNodeNameReplacesTheContent) {
  load("<r><n>old<b/>tail</n></r>");
  BXMLNode n = node("r/n");
  ASSERT_EQ(n.SetNodeName("new"), 1);
  // The text, the b element and the second text all give way to a single text node.
  EXPECT_EQ(child_kinds(n), "#text");
  EXPECT_EQ(text_of(n), "new");
  // A null text counts as an empty one: the call succeeds and clears the content.
  ASSERT_EQ(n.SetNodeName(nullptr), 1);
  EXPECT_EQ(text_of(n), "");
  EXPECT_EQ(n.HasChildren(), 0);
  ASSERT_EQ(n.SetNodeName(-12L), 1);
  EXPECT_EQ(text_of(n), "-12");
  ASSERT_EQ(n.SetNodeName(static_cast<short>(-3)), 1);
  EXPECT_EQ(text_of(n), "-3");
  ASSERT_EQ(n.SetNodeName(7), 1);
  EXPECT_EQ(text_of(n), "7");
  // Markup characters are text, not markup.
  ASSERT_EQ(n.SetNodeName("<a>&amp;"), 1);
  EXPECT_EQ(text_of(n), "<a>&amp;");
  EXPECT_EQ(n.HasChildren(), 0);
}

TEST_F(XmlNode, SetNodeNameLeavesHeldChildrenAlive) {
  load("<r><n>old<b id=\"1\"><c/></b>tail</n></r>");
  BXMLNode n = node("r/n");
  // Taken before the replacement: this handle is what keeps the element reachable once it has left
  // the tree.
  BXMLNode b = node("r/n/b");
  ASSERT_EQ(n.SetNodeName("new"), 1);
  // The replaced child lives on, outside the document, with its attributes and children.
  EXPECT_EQ(name_of(b), "b");
  EXPECT_EQ(b.GetAttributeVal("id"), "1");
  EXPECT_EQ(child_kinds(b), "c");
  // The detached element still accepts children, because its handle carries the document that
  // creates them.
  EXPECT_EQ(b.AddChild("d", nullptr), 1);
  EXPECT_EQ(child_kinds(b), "c,d");
  EXPECT_EQ(child_kinds(n), "#text");
}

TEST_F(XmlNode, GetChildCreatesOnce) {
  load("<r><old/></r>");
  BXMLNode child;
  // The last argument says whether a missing child is created. With 0 the call only looks, and the
  // handle stays empty.
  EXPECT_EQ(root_.GetChild("missing", &child, 0), 0);
  EXPECT_FALSE(child.GetNodePtr());
  ASSERT_EQ(root_.GetChild("made", &child, 1), 1);
  // The mark tells the two handles apart from two elements of the same name: the second call must
  // find this child, not make another.
  ASSERT_EQ(child.SetNodeName("mark"), 1);
  BXMLNode again;
  ASSERT_EQ(root_.GetChild("made", &again, 1), 1);
  EXPECT_EQ(text_of(again), "mark");
  EXPECT_EQ(child_kinds(root_), "old,made");
  // The child carries the document: elements can be added under it.
  EXPECT_EQ(again.AddChild("deeper", nullptr), 1);
  EXPECT_EQ(root_.GetChild(nullptr, &child, 1), 0);
  EXPECT_EQ(root_.GetChild("made", nullptr, 1), 0);
  // The name is selected as a path, so it can reach below the direct children.
  EXPECT_EQ(root_.GetChild("made/deeper", &child, 0), 1);
  if (strict_names()) {
    // A path can find, but an element cannot be named by one.
    EXPECT_EQ(root_.GetChild("made/none", &child, 1), 0);
  }
}

TEST_F(XmlNode, FindChildSelectsRelativeToTheNode) {
  load("<r><a><b>1</b></a><b>2</b></r>");
  BXMLNode a = node("r/a");
  BXMLNode found;
  ASSERT_EQ(a.FindChild("b", &found), 1);
  EXPECT_EQ(text_of(found), "1");
  // A whole XPath step with a predicate is accepted. It is relative to root_, so it picks the b
  // directly under r and not the one inside a.
  EXPECT_EQ(root_.FindChild("b[.='2']", &found), 1);
  EXPECT_EQ(text_of(found), "2");
  // A miss leaves the handle on the node it held, the one with text 2.
  EXPECT_EQ(a.FindChild("c", &found), 0);
  EXPECT_EQ(text_of(found), "2");
  EXPECT_EQ(a.FindChild("b", nullptr), 0);
  EXPECT_EQ(a.FindChild(nullptr, &found), 0);
  // A malformed expression is answered with 0, like a miss, and does not throw.
  EXPECT_EQ(a.FindChild("[", &found), 0);
}

TEST_F(XmlNode, AddChildForms) {
  load("<r/>");
  EXPECT_EQ(root_.AddChild("plain", nullptr), 1);
  BXMLNode made;
  ASSERT_EQ(root_.AddChild("text", "hello", &made), 1);
  EXPECT_EQ(text_of(made), "hello");
  // The cast selects the text form. A null text still adds the element, with empty content.
  EXPECT_EQ(root_.AddChild("none", static_cast<const char*>(nullptr), nullptr), 1);
  EXPECT_EQ(root_.AddChild("long", 123456L, nullptr), 1);
  EXPECT_EQ(root_.AddChild("short", static_cast<short>(-5), nullptr), 1);
  EXPECT_EQ(root_.AddChild("int", 9, nullptr), 1);
  // New children go to the end, so the names stand in the order of the calls.
  EXPECT_EQ(child_kinds(root_), "plain,text,none,long,short,int");
  auto text_at = [&](const char* path) {
    BXMLNode n = node(path);
    return text_of(n);
  };
  EXPECT_EQ(text_at("r/long"), "123456");
  EXPECT_EQ(text_at("r/short"), "-5");
  EXPECT_EQ(text_at("r/none"), "");
  // Failures add nothing.
  EXPECT_EQ(root_.AddChild(nullptr, nullptr), 0);
  EXPECT_EQ(root_.AddChild("", nullptr), 0);
  // Only the backend that checks names refuses these; with another one the calls could add
  // children and upset the comparison below.
  if (strict_names()) {
    EXPECT_EQ(root_.AddChild("bad name", nullptr), 0);
    EXPECT_EQ(root_.AddChild("1x", "t", nullptr), 0);
  }
  EXPECT_EQ(child_kinds(root_), "plain,text,none,long,short,int");
}

TEST_F(XmlNode, RemoveChild) {
  load("<r><a id=\"1\"><g id=\"g\"/></a><a id=\"2\"/></r>");
  BXMLNode grandchild = node("//g");
  // Only a direct child can be removed: g sits under the first a, so root_ refuses it and the tree
  // stays as it was.
  EXPECT_EQ(root_.RemoveChild(&grandchild), 0);
  EXPECT_EQ(root_.RemoveChild(nullptr), 0);
  EXPECT_EQ(child_ids(root_), "1,2");
  BXMLNode first = node("r/a[1]");
  ASSERT_EQ(root_.RemoveChild(&first), 1);
  EXPECT_EQ(child_ids(root_), "2");
  // The removed node lives on with its subtree, outside the document.
  EXPECT_EQ(first.GetAttributeVal("id"), "1");
  EXPECT_EQ(child_ids(first), "g");
  EXPECT_EQ(grandchild.GetAttributeVal("id"), "g");
  // The node has no place under root_ any more, so a second removal fails.
  EXPECT_EQ(root_.RemoveChild(&first), 0);
  BXMLNode none;
  EXPECT_EQ(xml_.SelectSingleNode("//g", &none), 0);
}

TEST_F(XmlNode, RemoveAllChildrenPasses) {
  // Passes go on while an element is left. From t1, a, t2, b, t3 the first pass takes the three
  // texts, the second a and the third b, so nothing stays. From a, comment, b, comment the first
  // pass takes both elements, and the two comments stay.
  struct Case {
    const char* xml;
    const char* left;  // the kinds of children left
  } cases[] = {
      {"<r><a/><a/><a/><a/><a/></r>", ""},
      {"<r>only text</r>", "#text"},
      {"<r/>", ""},
      // Each pass takes every second remaining child, so a text node behind the last
      // element survives the last pass.
      {"<r><a/>tail</r>", "#text"},
      {"<r>t1<a/>t2<b/>t3</r>", ""},
      {"<r><a/><!--c--><b/><!--d--></r>", "#comment,#comment"},
  };
  for (const Case& c : cases) {
    load(c.xml);
    // The answer is 1 whatever stays behind, and HasChildren is 0 in each case because it sees
    // elements only. child_kinds shows the texts and comments that are left.
    EXPECT_EQ(root_.RemoveAllChildren(), 1) << c.xml;
    EXPECT_EQ(root_.HasChildren(), 0) << c.xml;
    EXPECT_EQ(child_kinds(root_), c.left) << c.xml;
  }
}

TEST_F(XmlNode, AssignmentTakesTheNodeAndKeepsItsOwnDocument) {
  load("<r><a>1</a><b>2</b></r>");
  BXMLNode a = node("r/a");
  BXMLNode target;
  // Assignment takes over the node but not the document, and creating an element needs the
  // document.
  target = a;
  EXPECT_EQ(text_of(target), "1");
  // The empty target had no document: it cannot create elements.
  EXPECT_EQ(target.AddChild("x", nullptr), 0);
  BXMLNode by_pointer;
  by_pointer = &a;
  EXPECT_EQ(text_of(by_pointer), "1");
  EXPECT_EQ(by_pointer.AddChild("x", nullptr), 0);
  // A filled target keeps its document and takes the other node.
  BXMLNode b = node("r/b");
  b = a;
  EXPECT_EQ(text_of(b), "1");
  // b still has the document it was selected with, so this x goes under a, the node it now shares.
  EXPECT_EQ(b.AddChild("x", nullptr), 1);
  // Assigning a handle to itself, directly or by pointer, must not drop its node.
  b = b;
  b = &b;
  EXPECT_EQ(text_of(b), "1");
  // The copy constructor copies both.
  BXMLNode copy(target);
  EXPECT_EQ(copy.AddChild("y", nullptr), 0);
  BXMLNode full(a);
  EXPECT_EQ(full.AddChild("y", nullptr), 1);
  // All these handles point at one element. The x came through b and the y through full; the calls
  // on handles without a document added nothing.
  EXPECT_EQ(child_kinds(a), "#text,x,y");
}

TEST(XmlNodeHandle, HandlesKeepTheirNodesAliveAfterTheDocumentObjectGoes) {
  // Declared outside the block, so that both handles outlive the document object destroyed at its
  // end.
  BXMLNode kept;
  BXMLNodes list;
  {
    BXML xml;
    ASSERT_EQ(xml.Initialize(), 1);
    ASSERT_TRUE(dom::load_xml(xml.GetDocPtr(), "<r><a id=\"1\">x</a><a id=\"2\"/></r>"));
    ASSERT_EQ(xml.SelectSingleNode("r/a", &kept), 1);
    ASSERT_EQ(xml.SelectNodes("r/a", &list), 1);
    // Loading new content replaces the document's tree; the old nodes live on.
    ASSERT_TRUE(dom::load_xml(xml.GetDocPtr(), "<other/>"));
  }
  EXPECT_EQ(text_of(kept), "x");
  EXPECT_EQ(ids_of(list), "1,2");
  // The handle holds the document as well as the node, so it can still create elements after the
  // BXML has gone.
  EXPECT_EQ(kept.AddChild("more", nullptr), 1);
}

TEST(XmlNodeHandle, TheClassesBuildFromCountedReferences) {
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_TRUE(dom::load_xml(xml.GetDocPtr(), "<r><a/></r>"));
  dom::NodePtr element = dom::document_element(xml.GetDocPtr());
  BXMLNode root(element, xml.GetDocPtr());
  EXPECT_EQ(root.AddChild("b", nullptr), 1);
  BXMLNodes children(dom::child_nodes(element), xml.GetDocPtr());
  EXPECT_EQ(children.GetNodeCounts(), 2);
  BXMLNodes copy(children);
  BXMLNodes assigned;
  // A list's assignment brings the document along, unlike a node's: assigned starts empty, yet the
  // item taken from it can create c.
  assigned = copy;
  BXMLNode item;
  ASSERT_EQ(assigned.GetItem(1, &item), 1);
  EXPECT_EQ(name_of(item), "b");
  EXPECT_EQ(item.AddChild("c", nullptr), 1);  // items carry the list's document
}

}  // namespace
}  // namespace vx::test
