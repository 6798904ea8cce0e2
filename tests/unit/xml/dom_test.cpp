// The DOM adapter's object lifetimes: nodes that leave, come back and outlive their handles
// (natively run under AddressSanitizer, which sees every double free and stale read).
#include "xml/dom/dom.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/BXML.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

dom::DocPtr document(const std::string& text) {
  dom::DocPtr doc = dom::create_document();
  EXPECT_TRUE(dom::load_xml(doc, text));
  return doc;
}

std::string kinds(const dom::NodePtr& node) {
  std::string out;
  dom::NodeListPtr list = dom::child_nodes(node);
  for (long i = 0; i < dom::get_length(list); ++i) {
    if (!out.empty()) out += ",";
    out += dom::get_node_name(dom::get_item(list, i));
  }
  return out;
}

TEST(XmlDom, ARemovedSubtreeLivesWhileReferencedAndCanComeBack) {
  BXML owner;  // keeps COM up for the test
  dom::DocPtr doc = document("<r><a><b><c/></b></a><d/></r>");
  dom::NodePtr root = dom::document_element(doc);
  dom::NodePtr a = dom::select_single_node(root, "a");
  dom::NodePtr c = dom::select_single_node(root, "a/b/c");
  dom::remove_child(root, a);
  a = dom::NodePtr();  // only the grandchild's handle holds the subtree now
  EXPECT_EQ(dom::get_node_name(c), "c");
  dom::NodePtr b = dom::select_single_node(c, "..");
  ASSERT_TRUE(b);
  EXPECT_EQ(dom::get_node_name(b), "b");
  // The grandchild moves back into the document, out of its removed subtree.
  dom::append_child(root, c);
  EXPECT_EQ(kinds(root), "d,c");
  EXPECT_EQ(kinds(b), "");
  b = dom::NodePtr();
  EXPECT_TRUE(dom::select_single_node(root, "c"));
}

TEST(XmlDom, NodesMoveAndNeverIntoThemselves) {
  BXML owner;
  dom::DocPtr doc = document("<r><a><b/></a><d/></r>");
  dom::NodePtr root = dom::document_element(doc);
  dom::NodePtr a = dom::select_single_node(root, "a");
  dom::NodePtr b = dom::select_single_node(root, "a/b");
  dom::append_child(root, a);  // to the end
  EXPECT_EQ(kinds(root), "d,a");
  // MSXML on Windows and libxml2 refuse to put a node under itself; Wine 8's MSXML builds the
  // cycle (and then overflows its stack), so it is not asked to.
  if (std::string(backend_name()) == "libxml2") {
    EXPECT_THROW(dom::append_child(b, a), dom::DomError);  // a holds b
    EXPECT_THROW(dom::append_child(a, a), dom::DomError);
  }
  EXPECT_EQ(kinds(root), "d,a");
  EXPECT_EQ(kinds(a), "b");
  // Not a child: the removal is refused.
  EXPECT_THROW(dom::remove_child(root, b), dom::DomError);
}

TEST(XmlDom, TextReplacesChildrenThatLiveOn) {
  BXML owner;
  dom::DocPtr doc = document("<r><a>1<b/>2</a></r>");
  dom::NodePtr a = dom::select_single_node(dom::document_element(doc), "a");
  dom::NodePtr b = dom::select_single_node(a, "b");
  dom::NodePtr text = dom::select_single_node(a, "text()");
  dom::set_text(a, "new");
  EXPECT_EQ(dom::get_text(a), "new");
  EXPECT_EQ(kinds(a), "#text");
  EXPECT_EQ(dom::get_node_name(b), "b");
  EXPECT_EQ(dom::get_text(text), "1");
  dom::append_child(a, b);
  EXPECT_EQ(kinds(a), "#text,b");
}

TEST(XmlDom, NodesOfReplacedContentLiveOn) {
  BXML owner;
  dom::DocPtr doc = document("<r><a>old<b/></a></r>");
  dom::NodePtr a = dom::select_single_node(dom::document_element(doc), "a");
  dom::NodePtr b = dom::select_single_node(a, "b");
  // A new load replaces everything; the old nodes stay readable and changeable.
  ASSERT_TRUE(dom::load_xml(doc, "<other/>"));
  EXPECT_EQ(dom::get_text(a), "old");
  dom::NodePtr fresh = dom::element_node(dom::create_element(doc, "fresh"));
  dom::append_child(a, fresh);
  EXPECT_EQ(kinds(a), "#text,b,fresh");
  EXPECT_EQ(dom::get_node_name(dom::document_element(doc)), "other");
  doc = dom::DocPtr();
  dom::set_attribute(dom::as_element(b), "k", "v");
  std::string v;
  EXPECT_TRUE(dom::get_attribute(b, "k", &v));
  EXPECT_EQ(v, "v");
}

TEST(XmlDom, ElementsMadeAndNeverAdded) {
  BXML owner;
  dom::DocPtr doc = document("<r/>");
  for (int i = 0; i < 3; ++i) {
    dom::ElementPtr loose = dom::create_element(doc, "loose");
    dom::set_attribute(loose, "i", std::to_string(i));
  }
  dom::ElementPtr kept = dom::create_element(doc, "kept");
  doc = dom::DocPtr();
  dom::set_attribute(kept, "k", "v");
  EXPECT_EQ(dom::get_node_name(dom::element_node(kept)), "kept");
}

TEST(XmlDom, SelectionsAreSnapshotsAndChildListsAreLive) {
  BXML owner;
  dom::DocPtr doc = document("<r><a/><a/><a/></r>");
  dom::NodePtr root = dom::document_element(doc);
  dom::NodeListPtr selected = dom::select_nodes(root, "a");
  dom::NodeListPtr children = dom::child_nodes(root);
  dom::remove_child(root, dom::get_item(children, 0));
  EXPECT_EQ(dom::get_length(children), 2);
  EXPECT_EQ(dom::get_length(selected), 3);
  EXPECT_FALSE(dom::get_item(children, 2));
  EXPECT_TRUE(dom::get_item(selected, 2));
  EXPECT_FALSE(dom::get_item(selected, 3));
  EXPECT_FALSE(dom::get_item(selected, -1));
}

// The line of a parse error tells an administrator where a menu file is broken; a good load
// after a bad one leaves no stale line behind.
TEST(XmlDom, ParseErrorLineNamesTheBrokenLineAndClearsOnSuccess) {
  BXML owner;
  dom::DocPtr doc = dom::create_document();
  struct Case {
    const char* text;
    long line;
  } cases[] = {
      {"<r>\n<a>\n</b>\n</r>", 3},
      {"<r/>\n<second/>", 2},
      {"<r>", 1},
  };
  EXPECT_FALSE(dom::load_xml(doc, cases[0].text));
#ifdef _WIN32
  // Wine 8's MSXML gives every parse error the reason "error" and no line; Windows' gives both.
  if (dom::parse_error_line(doc) == 0) GTEST_SKIP() << "this MSXML gives parse errors no line";
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_FALSE(dom::load_xml(doc, c.text));
    EXPECT_EQ(dom::parse_error_line(doc), c.line);
  }
  EXPECT_TRUE(dom::load_xml(doc, "<r/>"));
  EXPECT_EQ(dom::parse_error_line(doc), 0);
}

}  // namespace
}  // namespace vx::test
