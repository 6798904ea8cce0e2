// BXMLFacade: the singleton and its forwarding to the held document object.
#include <gtest/gtest.h>

#include <string>

#include "xml/BCondition.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// The singleton outlives a test, and with it its document and save path, so it is freed on both
// sides: no test sees the state of the one before.
class XmlFacade : public ::testing::Test {
 protected:
  void SetUp() override { BXMLFacade::Free(); }
  void TearDown() override { BXMLFacade::Free(); }
};

TEST_F(XmlFacade, OneInstanceUntilFree) {
  BXMLFacade& a = BXMLFacade::Instance();
  EXPECT_EQ(&a, &BXMLFacade::Instance());
  ASSERT_EQ(a.Initialize(), 1);
  ASSERT_TRUE(vx::dom::load_xml(a.GetDocPtr(), "<old><x/></old>"));
  // GetSavePath hands out a reference to the stored path, so this assignment gives the first
  // instance a path that the next one must not show.
  a.GetSavePath() = "old path";
  BXMLFacade::Free();
  BXMLFacade::Free();  // nothing left to free

  // A new facade: no document until Initialize, which makes a new, empty one.
  BXMLFacade& b = BXMLFacade::Instance();
  EXPECT_FALSE(b.GetDocPtr());
  EXPECT_EQ(b.GetSavePath(), "");
  ASSERT_EQ(b.Initialize(), 1);
  BXMLNode n;
  // The freed instance's document held an x element; 0 here means that none of its content came
  // along.
  EXPECT_EQ(b.SelectSingleNode("//x", &n), 0);
}

TEST_F(XmlFacade, OpenPassesTheDtdOptionOn) {
  const std::string folder = scratch_folder();
  // Valid against its DTD, which declares an entity.
  write_bytes(folder + "doc.xml",
              "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY e \"x\">]><r>&e;</r>");
  BXMLFacade& xml = BXMLFacade::Instance();
  ASSERT_EQ(xml.Initialize(), 1);
  EXPECT_EQ(xml.Open((folder + "doc.xml").c_str(), BXML::kOpenRefuseDtd), 0);
  EXPECT_EQ(xml.Open((folder + "doc.xml").c_str(), BXML::kOpenDefault), 1);
}

TEST_F(XmlFacade, OpeningAnotherFileReplacesTheContentAndTheSaveTarget) {
  std::string folder = scratch_folder();
  write_bytes(folder + "a.xml", "<A><v>1</v></A>");
  write_bytes(folder + "b.xml", "<B><v>2</v></B>");
  BXMLFacade& f = BXMLFacade::Instance();
  ASSERT_EQ(f.Initialize(), 1);
  ASSERT_EQ(f.Open((folder + "a.xml").c_str()), 1);
  ASSERT_EQ(f.Initialize(), 1);  // the readers call it before every file
  ASSERT_EQ(f.Open((folder + "b.xml").c_str()), 1);
  BXMLNode v;
  // Opening b.xml replaced the tree, so the path into the first file finds nothing.
  EXPECT_EQ(f.SelectSingleNode("A/v", &v), 0);
  ASSERT_EQ(f.SelectSingleNode("B/v", &v), 1);
  // SetNodeName writes the element's text, not its tag name. Save without a path then writes to
  // the file opened last, b.xml, and a.xml keeps its bytes.
  ASSERT_EQ(v.SetNodeName("changed"), 1);
  EXPECT_EQ(f.Save(), 1);
  EXPECT_EQ(f.GetSavePath(), folder + "b.xml");
  EXPECT_NE(read_bytes(folder + "b.xml").find("changed"), std::string::npos);
  EXPECT_EQ(read_bytes(folder + "a.xml"), "<A><v>1</v></A>");
  EXPECT_EQ(f.Save((folder + "c.xml").c_str()), 1);
  EXPECT_TRUE(exists(folder + "c.xml"));
}

TEST_F(XmlFacade, TheHeldObjectAndTheForwardersShareOneDocument) {
  BXMLFacade& f = BXMLFacade::Instance();
  // Taken before Initialize on purpose: the reference must see the document that is made later.
  BXML& held = f.GetXMLObject();
  ASSERT_EQ(f.Initialize(), 1);
  EXPECT_TRUE(held.GetDocPtr() == f.GetDocPtr());
  ASSERT_TRUE(
      vx::dom::load_xml(held.GetDocPtr(), "<Menu><View Name=\"RPG\" id=\"1\">t</View></Menu>"));
  BXMLNode root;
  ASSERT_EQ(f.GetRoot(&root), 1);
  ASSERT_EQ(root.AddChild("View", nullptr), 1);
  BXMLNodes views;
  // Added through the facade, counted through the held object: one View from the loaded text and
  // one from AddChild make 2.
  ASSERT_EQ(held.SelectNodes("Menu/View", &views), 1);
  EXPECT_EQ(views.GetNodeCounts(), 2);
  // Each selection form reaches the same document.
  BXMLNode view;
  EXPECT_EQ(f.SelectSingleNode("Menu/View", &view), 1);
  EXPECT_EQ(f.SelectSingleNode("View", "t", &view), 1);
  EXPECT_EQ(f.SelectSingleNode("View", "Name", "RPG", &view), 1);
  EXPECT_EQ(f.SelectNodes("View", "t", &views), 1);
  EXPECT_EQ(f.SelectNodes("View", "Name", "RPG", &views), 1);
  BCondition cond("//View");
  // Only the loaded View has an id; the one added above has no attributes, so the condition leaves
  // 1 of the 2.
  cond.AddCondition("id", "1", OP_EQUAL);
  EXPECT_EQ(f.SelectSingleNode("View", &cond, &view), 1);
  EXPECT_EQ(f.SelectNodes("View", &cond, &views), 1);
  EXPECT_EQ(views.GetNodeCounts(), 1);
  // The value is normalised before it goes into the path: the backslash becomes a slash and the
  // blank at the end is dropped.
  EXPECT_EQ(BXMLFacade::MakeSearchPath("View", "Name", "R\\ "), "//View[@Name='R/']");
  // A copy shares the document too.
  BXMLFacade copy(f);
  EXPECT_TRUE(copy.GetDocPtr() == f.GetDocPtr());
  // Close lets go of this facade's document only. The held object is part of the facade and loses
  // it too, while the copy has its own reference.
  f.Close();
  EXPECT_FALSE(f.GetDocPtr());
  EXPECT_FALSE(held.GetDocPtr());
  EXPECT_TRUE(copy.GetDocPtr());
}

TEST_F(XmlFacade, DomErrorsReachTheCaller) {
  // Without Initialize there is no document. Save, GetErrorInfo and the creating form of Open
  // throw, but the plain Open answers 0.
  BXMLFacade& f = BXMLFacade::Instance();
  EXPECT_THROW(f.Save("x.xml"), vx::dom::DomError);
  EXPECT_THROW(f.Save(), vx::dom::DomError);
  EXPECT_THROW(f.GetErrorInfo(), vx::dom::DomError);
  EXPECT_THROW(f.Open("x.xml", "R", "1"), vx::dom::DomError);
  EXPECT_EQ(f.Open("x.xml"), 0);
}

TEST_F(XmlFacade, StaticForwarders) {
  std::string folder = scratch_folder();
  write_bytes(folder + "v.xml", "<a v=\"q\">\n<UserVersion>3</UserVersion></a>\n");
  std::string out;
  EXPECT_EQ(BXMLFacade::GetVersion2(out, (folder + "v.xml").c_str()), 1);
  EXPECT_EQ(out, "3");
  EXPECT_EQ(BXMLFacade::IsFileExist(folder + "v.xml"), 1);
  BXMLFacade& f = BXMLFacade::Instance();
  // No Initialize here: the version getters need only the save path. GetVersion2 reads the
  // UserVersion element, 3, and GetVersion the root's v attribute, q.
  f.GetSavePath() = folder + "v.xml";
  EXPECT_EQ(f.GetVersion2(out), 1);
  EXPECT_EQ(f.GetVersion(out), 1);
  EXPECT_EQ(out, "q");
  std::string s = "a\\b  ";
  BXMLFacade::ExcludeSimble1(s);
  BXMLFacade::ExcludeSimble2(s);
  EXPECT_EQ(s, "a/b");
}

}  // namespace
}  // namespace vx::test
