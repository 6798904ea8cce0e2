// BXML: the document's life, opening, creating and saving files, the root, the version
// readers and the normalisers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "doubles/fake_com.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// Gives the tests the version text that no operation sets.
class VersionedXml : public BXML {
 public:
  void set_version(const std::string& v) { m_strVersion = v; }
  int initialized() const { return m_bInitialized; }
};

const char kGbkDocument[] =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
    "<Menu>\r\n  <UserVersion>2.10</UserVersion>\r\n  <View Name=\"RPG\" "
    "Path=\"X:/Games/RPG\"/>\r\n"
    "</Menu>\r\n";

TEST(XmlDocument, InitializeCreatesOneDocument) {
  VersionedXml xml;
  EXPECT_FALSE(xml.GetDocPtr());
  EXPECT_EQ(xml.Initialize(), 1);
  dom::DocPtr first = xml.GetDocPtr();
  ASSERT_TRUE(first);
  EXPECT_EQ(xml.Initialize(), 1);
  EXPECT_TRUE(xml.GetDocPtr() == first);
  EXPECT_EQ(xml.initialized(), 1);
}

TEST(XmlDocument, CloseAndDiscardDropTheDocumentAndInitializeMakesANewOne) {
  for (bool discard : {false, true}) {
    VersionedXml xml;
    ASSERT_EQ(xml.Initialize(), 1);
    dom::DocPtr first = xml.GetDocPtr();
    xml.GetSavePath() = "kept";
    if (discard) {
      xml.DiscardChanges();
    } else {
      xml.Close();
    }
    EXPECT_FALSE(xml.GetDocPtr());
    EXPECT_EQ(xml.initialized(), 1);
    EXPECT_EQ(xml.GetSavePath(), "kept");
    BXMLNode root;
    BXMLNodes nodes;
    EXPECT_EQ(xml.GetRoot(&root), 0);
    EXPECT_EQ(xml.SelectNodes("//*", &nodes), 0);
    EXPECT_EQ(xml.Open("kept"), 0);
    // The mark stays set; Initialize still gives the object a document again.
    EXPECT_EQ(xml.Initialize(), 1);
    ASSERT_TRUE(xml.GetDocPtr());
    EXPECT_FALSE(xml.GetDocPtr() == first);
  }
}

constexpr std::int32_t kChangedMode = static_cast<std::int32_t>(0x80010106u);  // other apartment

// Every object, copies included, asks for one COM initialisation of its thread and undoes it
// when it goes, but only one that was made: on a thread of another apartment the request
// fails, and undoing it would remove one of the thread's own initialisations.
TEST(XmlDocument, EachObjectUndoesTheComInitialisationItMadeAndNoOther) {
  struct Case {
    const char* what;
    std::int32_t result;
    int undone_per_object;
  } cases[] = {
      {"first on the thread", dom::hr::kOk, 1},
      {"thread already initialised", dom::hr::kFalse, 1},
      {"thread of another apartment", kChangedMode, 0},
  };
  for (const Case& c : cases) {
    FakeCom com;
    com.set_result(c.result);
    Platform ports;
    ports.com = &com;
    ScopedPlatform scope(ports);
    {
      BXML a;
      EXPECT_EQ(com.initialized(), 1) << c.what;
      BXML b(a);
      EXPECT_EQ(com.initialized(), 2) << c.what;
      BXML d;
      d = a;  // an assignment asks for none
      EXPECT_EQ(com.initialized(), 3) << c.what;
      EXPECT_EQ(com.uninitialized(), 0) << c.what;
    }
    EXPECT_EQ(com.uninitialized(), 3 * c.undone_per_object) << c.what;
  }
}

// What an object undoes is its own: neither a copy nor an assignment takes it from the source.
TEST(XmlDocument, CopiesAndAssignmentsKeepTheirOwnComInitialisation) {
  FakeCom com;
  Platform ports;
  ports.com = &com;
  ScopedPlatform scope(ports);
  {
    com.set_result(kChangedMode);
    BXML refused;
    com.set_result(dom::hr::kOk);
    BXML made;
    BXML copy_of_refused(refused);  // asks again, and is given one
    com.set_result(kChangedMode);
    BXML copy_of_made(made);  // asks again, and is refused
    made = refused;
    refused = copy_of_refused;
    EXPECT_EQ(com.initialized(), 4);
    EXPECT_EQ(com.uninitialized(), 0);
  }
  EXPECT_EQ(com.uninitialized(), 2);  // made and copy_of_refused
}

TEST(XmlDocument, CopiesShareTheDocumentAndCarryTheTexts) {
  std::string folder = scratch_folder();
  write_bytes(folder + "a.xml", kGbkDocument);
  VersionedXml original;
  ASSERT_EQ(original.Initialize(), 1);
  ASSERT_EQ(original.Open((folder + "a.xml").c_str()), 1);
  original.set_version("9.9");
  BXML copy(original);
  BXML assigned;
  assigned = original;
  for (BXML* other : {&copy, &assigned}) {
    EXPECT_TRUE(other->GetDocPtr() == original.GetDocPtr());
    EXPECT_EQ(other->GetSavePath(), folder + "a.xml");
    std::string version;
    EXPECT_EQ(other->GetVersion(version), 1);
    EXPECT_EQ(version, "9.9");
  }
  // A change through one is seen through the other.
  BXMLNode root;
  ASSERT_EQ(copy.GetRoot(&root), 1);
  ASSERT_EQ(root.AddChild("Added", "yes", nullptr), 1);
  BXMLNode added;
  ASSERT_EQ(original.SelectSingleNode("/Menu/Added", &added), 1);
  EXPECT_EQ(text_of(added), "yes");
}

TEST(XmlDocument, OpenLoadsAFile) {
  std::string folder = scratch_folder();
  write_bytes(folder + "menu.xml", kGbkDocument);
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open((folder + "menu.xml").c_str()), 1);
  EXPECT_EQ(xml.GetSavePath(), folder + "menu.xml");
  BXMLNode view;
  ASSERT_EQ(xml.SelectSingleNode("Menu/View", &view), 1);
  EXPECT_EQ(view.GetAttributeVal("Path"), "X:/Games/RPG");
  EXPECT_EQ(xml.GetErrorInfo(), "");
}

TEST(XmlDocument, OpenFailures) {
  std::string folder = scratch_folder();
  BXML xml;
  // Before Initialize there is no document to load into.
  EXPECT_EQ(xml.Open((folder + "none.xml").c_str()), 0);
  ASSERT_EQ(xml.Initialize(), 1);
  xml.GetSavePath() = "before";
  EXPECT_EQ(xml.Open(nullptr), 0);
  EXPECT_EQ(xml.GetSavePath(), "before");

  // A missing file: the path is kept and the parser says why.
  std::string missing = folder + "missing.xml";
  EXPECT_EQ(xml.Open(missing.c_str()), 0);
  EXPECT_EQ(xml.GetSavePath(), missing);
  EXPECT_NE(xml.GetErrorInfo(), "");

  // A file that does not parse leaves the document empty.
  write_bytes(folder + "good.xml", "<a><b/></a>");
  write_bytes(folder + "bad.xml", "<a><b></a>");
  ASSERT_EQ(xml.Open((folder + "good.xml").c_str()), 1);
  EXPECT_EQ(xml.Open((folder + "bad.xml").c_str()), 0);
  EXPECT_NE(xml.GetErrorInfo(), "");
  BXMLNode any;
  EXPECT_EQ(xml.SelectSingleNode("//b", &any), 0);
}

TEST(XmlDocument, ThreeArgumentOpenOfAnExistingFileOnlyLoadsIt) {
  std::string folder = scratch_folder();
  write_bytes(folder + "menu.xml", kGbkDocument);
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open((folder + "menu.xml").c_str(), "Other", "7.0"), 1);
  EXPECT_EQ(read_bytes(folder + "menu.xml"), kGbkDocument);  // nothing written
  BXMLNode root;
  ASSERT_EQ(xml.GetRoot(&root), 1);
  EXPECT_EQ(name_of(root), "Menu");
}

TEST(XmlDocument, ThreeArgumentOpenFailures) {
  std::string folder = scratch_folder();
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  std::string path = folder + "new.xml";
  EXPECT_EQ(xml.Open(nullptr, "Root", "1"), 0);
  EXPECT_EQ(xml.Open(path.c_str(), nullptr, "1"), 0);
  EXPECT_EQ(xml.Open(path.c_str(), "Root", nullptr), 0);
  // An empty root name makes a skeleton that does not parse: no file.
  EXPECT_EQ(xml.Open(path.c_str(), "", "1"), 0);
  EXPECT_FALSE(exists(path));
  // A folder exists, so it is loaded as a file, which fails; nothing is created.
  std::string sub = folder + "folder";
  platform().files->create_directory(sub.c_str());
  EXPECT_EQ(xml.Open(sub.c_str(), "Root", "1"), 0);
  EXPECT_EQ(xml.GetSavePath(), sub);
}

TEST(XmlDocument, ThreeArgumentOpenRaisesWithoutADocument) {
  BXML xml;
  EXPECT_THROW(xml.Open("x.xml", "Root", "1"), dom::DomError);
  EXPECT_TRUE(dom::hr::failed(xml.try_set_reading_options()));
  try {
    xml.Open("x.xml", "Root", "1");
  } catch (const dom::DomError& e) {
    EXPECT_TRUE(dom::hr::failed(e.code()));
  }
}

TEST(XmlDocument, ThreeArgumentOpenCreatesTheFile) {
  if (!dom_reads_gb2312()) {
    GTEST_SKIP() << "this MSXML knows no \"gb2312\" (Wine 8): it cannot load or save the "
                    "declaration that the created files carry";
  }
  std::string folder = scratch_folder();
  std::string path = folder + "created.xml";
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open(path.c_str(), "GameMenu", "3.5.1"), 1);
  std::string bytes = read_bytes(path);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"gb2312\"", 0), 0u) << bytes;

  BXML again;
  ASSERT_EQ(again.Initialize(), 1);
  ASSERT_EQ(again.Open(path.c_str()), 1);
  BXMLNode root;
  ASSERT_EQ(again.GetRoot(&root), 1);
  EXPECT_EQ(name_of(root), "GameMenu");
  EXPECT_EQ(child_kinds(root), "UserVersion");
  BXMLNode version;
  ASSERT_EQ(again.SelectSingleNode("GameMenu/UserVersion", &version), 1);
  EXPECT_EQ(text_of(version), "3.5.1");
  std::string v;
  EXPECT_EQ(BXML::GetVersion2(v, path.c_str()), 1);
  EXPECT_EQ(v, "3.5.1");
}

TEST(XmlDocument, SaveTargets) {
  std::string folder = scratch_folder();
  std::string opened = folder + "opened.xml";
  std::string other = folder + "other.xml";
  write_bytes(opened, "<a>old</a>");
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open(opened.c_str()), 1);
  BXMLNode root;
  ASSERT_EQ(xml.GetRoot(&root), 1);
  ASSERT_EQ(root.SetNodeName("first"), 1);
  EXPECT_EQ(xml.Save(other.c_str()), 1);
  ASSERT_EQ(root.SetNodeName("second"), 1);
  EXPECT_EQ(xml.Save(), 1);
  EXPECT_EQ(xml.GetSavePath(), opened);

  for (auto [path, text] : {std::pair{opened, "second"}, std::pair{other, "first"}}) {
    BXML check;
    ASSERT_EQ(check.Initialize(), 1);
    ASSERT_EQ(check.Open(path.c_str()), 1) << path;
    BXMLNode r;
    ASSERT_EQ(check.GetRoot(&r), 1);
    EXPECT_EQ(text_of(r), text);
  }

  // The save path can be changed through its reference.
  xml.GetSavePath() = folder + "moved.xml";
  EXPECT_EQ(xml.Save(nullptr), 1);
  EXPECT_TRUE(exists(folder + "moved.xml"));
}

TEST(XmlDocument, SaveAndGetErrorInfoRaiseTheDomError) {
  std::string folder = scratch_folder();
  BXML xml;
  EXPECT_THROW(xml.Save((folder + "x.xml").c_str()), dom::DomError);
  EXPECT_THROW(xml.GetErrorInfo(), dom::DomError);
  std::string reason = "unchanged";
  EXPECT_TRUE(dom::hr::failed(xml.try_get_error_info(&reason)));
  EXPECT_EQ(reason, "unchanged");
  ASSERT_EQ(xml.Initialize(), 1);
  // A folder that does not exist cannot be written.
  std::int32_t code = xml.try_save((folder + "no\\such\\x.xml").c_str());
  EXPECT_TRUE(dom::hr::failed(code));
  EXPECT_THROW(xml.Save((folder + "no\\such\\x.xml").c_str()), dom::DomError);
}

TEST(XmlDocument, GetRoot) {
  std::string folder = scratch_folder();
  write_bytes(folder + "menu.xml", kGbkDocument);
  BXML xml;
  BXMLNode root;
  EXPECT_EQ(xml.GetRoot(&root), 0);  // no document
  ASSERT_EQ(xml.Initialize(), 1);
  EXPECT_EQ(xml.GetRoot(nullptr), 0);
  // An empty document and no root name: creating an element without a name fails.
  EXPECT_EQ(xml.GetRoot(&root), 0);
  EXPECT_FALSE(root.GetNodePtr());

  ASSERT_EQ(xml.Open((folder + "menu.xml").c_str(), "Menu", "1"), 1);
  ASSERT_EQ(xml.GetRoot(&root), 1);
  EXPECT_EQ(name_of(root), "Menu");
  // The handle carries the document: it can add elements.
  EXPECT_EQ(root.AddChild("New", nullptr), 1);

  // A document that lost its element gets a new one named by the last three-argument Open.
  BXMLNode document;
  ASSERT_EQ(xml.SelectSingleNode("/", &document), 1);
  ASSERT_EQ(document.RemoveChild(&root), 1);
  BXMLNode fresh;
  ASSERT_EQ(xml.GetRoot(&fresh), 1);
  EXPECT_EQ(name_of(fresh), "Menu");
  EXPECT_EQ(child_kinds(fresh), "");
}

TEST(XmlDocument, IsFileExist) {
  std::string folder = scratch_folder();
  write_bytes(folder + "f.txt", "x");
  EXPECT_EQ(BXML::IsFileExist(folder + "f.txt"), 1);
  EXPECT_EQ(BXML::IsFileExist(folder.substr(0, folder.size() - 1)), 1);
  EXPECT_EQ(BXML::IsFileExist(folder + "g.txt"), 0);
}

TEST(XmlDocument, GetVersionReadsQuotedTexts) {
  std::string folder = scratch_folder();
  struct Case {
    const char* file;
    int result;
    const char* out;
  } cases[] = {
      {"no quotes here\nnone\n", 0, "unchanged"},
      {"one \" only\n", 0, "unchanged"},
      {"<?xml version=\"1.0\"?>\n", 1, "1.0"},
      // Every line with two quotes overwrites: the last one wins.
      {"a=\"first\" b=\"x\"\nnothing\nc=\"last\"\n", 1, "last"},
      {"empty \"\" quotes", 1, ""},
  };
  for (const Case& c : cases) {
    write_bytes(folder + "v.txt", c.file);
    BXML xml;
    std::string out = "unchanged";
    EXPECT_EQ(xml.GetVersion(out, (folder + "v.txt").c_str()), c.result) << c.file;
    EXPECT_EQ(out, c.out) << c.file;
  }
}

TEST(XmlDocument, GetVersionSources) {
  std::string folder = scratch_folder();
  write_bytes(folder + "v.txt", "v=\"from file\"\n");
  VersionedXml xml;
  std::string out = "unchanged";
  EXPECT_EQ(xml.GetVersion(out, nullptr), 0);  // no path and no save path
  EXPECT_EQ(xml.GetVersion(out, (folder + "none.txt").c_str()), 0);
  EXPECT_EQ(out, "unchanged");
  xml.GetSavePath() = folder + "v.txt";
  EXPECT_EQ(xml.GetVersion(out, nullptr), 1);
  EXPECT_EQ(out, "from file");
  xml.set_version("held");
  EXPECT_EQ(xml.GetVersion(out, (folder + "none.txt").c_str()), 1);
  EXPECT_EQ(out, "held");
}

TEST(XmlDocument, GetVersion2ReadsTheFirstUserVersion) {
  std::string folder = scratch_folder();
  struct Case {
    const char* file;
    int result;
    const char* out;
  } cases[] = {
      {"<a>\n<UserVersion>2.10</UserVersion>\n</a>\n", 1, "2.10"},
      {"<a><UserVersion>4.0</UserVersion><UserVersion>5.0</UserVersion></a>", 1, "4.0"},
      {"<a>\n<Version>2.10</Version>\n</a>\n", 0, "unchanged"},
      // The word with no '>' after it on that line: the next line decides.
      {"UserVersion\n<UserVersion>6</UserVersion>\n", 1, "6"},
      // A '<' before the '>' gives the empty text.
      {"<UserVersion/><b>x\n", 1, ""},
      {"<UserVersion>7</UserVersion>\r\n", 1, "7"},
  };
  for (const Case& c : cases) {
    write_bytes(folder + "v.xml", c.file);
    std::string out = "unchanged";
    EXPECT_EQ(BXML::GetVersion2(out, (folder + "v.xml").c_str()), c.result) << c.file;
    EXPECT_EQ(out, c.out) << c.file;
  }
  std::string out = "unchanged";
  EXPECT_EQ(BXML::GetVersion2(out, nullptr), 0);
  EXPECT_EQ(BXML::GetVersion2(out, (folder + "none.xml").c_str()), 0);
  EXPECT_EQ(BXML::GetVersion2(out, folder.substr(0, folder.size() - 1).c_str()), 0);
  EXPECT_EQ(out, "unchanged");

  BXML xml;
  xml.GetSavePath() = folder + "v.xml";
  write_bytes(folder + "v.xml", "<UserVersion>8</UserVersion>");
  EXPECT_EQ(xml.GetVersion2(out), 1);
  EXPECT_EQ(out, "8");
}

TEST(XmlDocument, LongLinesAreReadInPiecesToTheEndOfTheFile) {
  std::string folder = scratch_folder();
  std::string filler(5000, 'x');
  // A line far beyond the 1023-character buffer, then the element on the last line.
  write_bytes(folder + "a.xml", "<a>" + filler + "</a>\n<UserVersion>1.5</UserVersion>\n");
  std::string out;
  EXPECT_EQ(BXML::GetVersion2(out, (folder + "a.xml").c_str()), 1);
  EXPECT_EQ(out, "1.5");
  // The rest of a long line is read as further pieces: an element beyond the first 1023
  // characters of its line is found too.
  write_bytes(folder + "b.xml", "<a>" + filler + "<UserVersion>2.5</UserVersion></a>");
  EXPECT_EQ(BXML::GetVersion2(out, (folder + "b.xml").c_str()), 1);
  EXPECT_EQ(out, "2.5");
  // Quotes on the last piece of a long line count as a line of their own.
  BXML xml;
  write_bytes(folder + "c.txt", std::string(1500, 'y') + " v=\"late\"\n");
  EXPECT_EQ(xml.GetVersion(out, (folder + "c.txt").c_str()), 1);
  EXPECT_EQ(out, "late");
}

TEST(XmlDocument, Normalisers) {
  struct Case {
    const char* in;
    const char* slashes;
    const char* trimmed;
  } cases[] = {
      {"", "", ""},
      {"abc  ", "abc  ", "abc"},
      {"a b", "a b", "a b"},
      {"   ", "   ", ""},
      {"  lead", "  lead", "  lead"},
      {"tab\t", "tab\t", "tab\t"},
      {"C:\\Games\\RPG\\", "C:/Games/RPG/", "C:\\Games\\RPG\\"},
      // 淺 is 9C 5C: its trail byte is not a backslash.
      {"D:\\\x9C\x5C\\x", "D:/\x9C\x5C/x", "D:\\\x9C\x5C\\x"},
  };
  for (const Case& c : cases) {
    std::string a = c.in;
    BXML::ExcludeSimble1(a);
    EXPECT_EQ(a, c.slashes) << c.in;
    std::string b = c.in;
    BXML::ExcludeSimble2(b);
    EXPECT_EQ(b, c.trimmed) << c.in;
  }
}

}  // namespace
}  // namespace vx::test
