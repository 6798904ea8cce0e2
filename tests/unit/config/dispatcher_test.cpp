// The dispatcher file of a menu folder: which configuration file it names, on the DOM of the
// target (libxml2 natively, MSXML under Wine).
#include "config/dispatcher.h"

#include <gtest/gtest.h>

#include <string>

#include "config/option_reader.h"
#include "platform/files.h"
#include "platform/path_buffer.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"

namespace vx {
namespace {

// The facade is shared by the whole process and keeps the last document loaded, so it is freed
// before and after each test; otherwise one test's dispatcher file could be seen by the next.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BXMLFacade::Free();
    ASSERT_FALSE(folder_.path().empty());
  }
  // Runs before folder_ is destroyed, so the document is let go while its file still exists.
  void TearDown() override { BXMLFacade::Free(); }

  // A failed ASSERT leaves only this helper, not the calling test, which goes on without the file.
  void write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(native_platform().files->write_file(path.c_str(), bytes), 0) << path;
  }
  // A dispatcher file in the folder: the declaration and the document element around `body`.
  void dispatcher(const std::string& body) {
    // The file name and the document element must match letter for letter what GetActiveConfigName
    // looks for.
    write(folder_.path() + "DispatherConfig.xml",
          "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<DispatherXML>" + body + "</DispatherXML>");
  }

  test::TempFolder folder_;
};

// The name goes in unescaped, so a caller can pass an entity reference, and must itself escape
// characters that XML reserves. IsDefault is text so that values such as "1abc" can be tried.
std::string info(const char* name, const char* is_default) {
  return std::string("<Info File_Name=\"") + name + "\" IsDefault=\"" + is_default + "\"/>";
}

TEST_F(DispatcherTest, TheNameFollowsIsActiveAreaAndTheDefaultInfo) {
  const std::string second =
      "<FileConfig>" + info("VantoraConfig.xml", "0") + info("Second.xml", "1") + "</FileConfig>";
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"active: the default Info", "<IsActiveArea>1</IsActiveArea>" + second, "Second.xml"},
      {"not active", "<IsActiveArea>0</IsActiveArea>" + second, "VantoraConfig.xml"},
      {"empty: not active", "<IsActiveArea></IsActiveArea>" + second, "VantoraConfig.xml"},
      {"not a number", "<IsActiveArea>yes</IsActiveArea>" + second, "VantoraConfig.xml"},
      {"65536 is 0 in 16 bits", "<IsActiveArea>65536</IsActiveArea>" + second, "VantoraConfig.xml"},
      {"65537 is 1 in 16 bits", "<IsActiveArea>65537</IsActiveArea>" + second, "Second.xml"},
      {"no IsActiveArea", second, ""},
      {"IsActiveArea elsewhere", "<FileConfig><IsActiveArea>0</IsActiveArea></FileConfig>", ""},
      {"active without FileConfig", "<IsActiveArea>1</IsActiveArea>", ""},
      {"active, FileConfig without Info", "<IsActiveArea>1</IsActiveArea><FileConfig/>", ""},
      {"no default",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "0") + info("b.xml", "2") +
           "</FileConfig>",
       ""},
      {"two defaults: the last",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1") + info("b.xml", "1") +
           "</FileConfig>",
       "b.xml"},
      {"a default with a child element is skipped",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1") +
           "<Info File_Name=\"c.xml\" IsDefault=\"1\"><Note/></Info></FileConfig>",
       "a.xml"},
      {"1abc counts as 1",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1abc") + "</FileConfig>",
       "a.xml"},
      {"a default without File_Name keeps the earlier name",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1") +
           "<Info IsDefault=\"1\"/></FileConfig>",
       "a.xml"},
      {"a name that may leave the folder is not taken",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1") +
           info("..\\Windows\\b.xml", "1") + info("sub/../../c.xml", "1") + info("C:d.xml", "1") +
           info("..", "1") + info("sub/", "1") + info("sub/.. /g.xml", "1") + "</FileConfig>",
       "a.xml"},
      {"a name no file can have is not taken",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1") + info("*.xml", "1") +
           info("b?.xml", "1") + info("c|d.xml", "1") + info("&lt;e&gt;.xml", "1") +
           info("&quot;f&quot;.xml", "1") + info(std::string(300, 'n').c_str(), "1") +
           "</FileConfig>",
       "a.xml"},
      {"a name Windows resolves inside the folder is taken as it resolves",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("./Night.xml", "1") + "</FileConfig>",
       "Night.xml"},
      {"doubled separators",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a//b.xml", "1") + "</FileConfig>",
       "a\\b.xml"},
      {"a step back inside the folder",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("sub\\..\\Night.xml", "1") +
           "</FileConfig>",
       "Night.xml"},
      {"a leading separator",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("\\Night.xml", "1") +
           info("a.xml", "0") + "</FileConfig>",
       "Night.xml"},
      {"a device is not taken",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("a.xml", "1") + info("COM1", "1") +
           info("nul.xml", "1") + info("Lpt9.txt", "1") + info("CON ", "1") +
           info("sub/aux.xml", "1") + "</FileConfig>",
       "a.xml"},
      {"a file of a sub-folder comes back with backslashes",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("sub/Night.xml", "1") + "</FileConfig>",
       "sub\\Night.xml"},
      {"either separator, in a GBK name too",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("淺/夜\\Night.xml", "1") +
           "</FileConfig>",
       "淺\\夜\\Night.xml"},
      {"trailing dots and blanks are dropped as Windows reads the name",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("sub. /b.xml. ", "1") + "</FileConfig>",
       "sub\\b.xml"},
      {"a name that only starts like a device is a name",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("console.xml", "1") +
           info("com10.xml", "1") + "</FileConfig>",
       "com10.xml"},
      {"a GBK name comes back in GBK",
       "<IsActiveArea>1</IsActiveArea><FileConfig>" + info("淺配置.xml", "1") + "</FileConfig>",
       "淺配置.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dispatcher(c.body);
    EXPECT_EQ(GetActiveConfigName(folder_.path()), c.expected);
  }
}

TEST_F(DispatcherTest, ANameThatMakesTooLongAPathWithTheFolderIsNotTaken) {
  // The folder and the name as the page receives them: at most 259 bytes and the zero.
  const std::size_t room = kPathBufferSize - 1 - folder_.path().size();
  ASSERT_GT(room, 10u);
  const std::string fits = std::string(room - 4, 'n') + ".xml";
  const std::string longer = "m" + fits;
  dispatcher("<IsActiveArea>1</IsActiveArea><FileConfig>" + info(fits.c_str(), "1") +
             info(longer.c_str(), "1") + "</FileConfig>");
  EXPECT_EQ(GetActiveConfigName(folder_.path()), fits);
}

TEST_F(DispatcherTest, AConfigurationInASubFolderIsReadByTheOptionReader) {
  // As role selection does: the folder and the name, then the run mode from that file.
  ASSERT_EQ(native_platform().files->create_directory((folder_.path() + "sub").c_str()), 0);
  write(folder_.path() + "sub\\Night.xml",
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig><OPTIONSET>"
        "<MENURUNMODE>3</MENURUNMODE></OPTIONSET></VantoraConfig>");
  dispatcher("<IsActiveArea>1</IsActiveArea><FileConfig>" + info("sub/Night.xml", "1") +
             "</FileConfig>");
  // The name comes back relative to the folder and with backslashes, so joining the two strings
  // gives the full path.
  const std::string path = folder_.path() + GetActiveConfigName(folder_.path());
  EXPECT_EQ(path, folder_.path() + "sub\\Night.xml");
  PathBuffer mode;
  // 0 means the option was read; the text of MENURUNMODE arrives in the buffer.
  EXPECT_EQ(ReadXmlOption(path.c_str(), "OPTIONSET", "MENURUNMODE", nullptr, mode, kOptionText), 0);
  EXPECT_EQ(mode.view(), "3");
}

TEST_F(DispatcherTest, AFileThatCannotBeReadGivesNoName) {
  EXPECT_EQ(GetActiveConfigName(folder_.path()), "");  // no file
  // Cut off inside a closing tag. The 0 before the break would give VantoraConfig.xml if the part
  // that was read counted.
  write(folder_.path() + "DispatherConfig.xml", "<DispatherXML><IsActiveArea>0</IsActive");
  EXPECT_EQ(GetActiveConfigName(folder_.path()), "");
}

TEST_F(DispatcherTest, AStoredFileWithAnInertDtdIsReadAndOneWithEntitiesIsNot) {
  const std::string body = "<DispatherXML><IsActiveArea>1</IsActiveArea><FileConfig>" +
                           info("Night.xml", "1") + "</FileConfig></DispatherXML>";
  const std::string decl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n";
  struct Case {
    const char* name;
    std::string doctype;
    std::string expected;
  } cases[] = {
      {"a bare doctype", "<!DOCTYPE DispatherXML>\r\n", "Night.xml"},
      {"an internal subset of declarations the file is valid against",
       "<!DOCTYPE DispatherXML [<!ELEMENT DispatherXML (IsActiveArea, FileConfig)>"
       "<!ELEMENT IsActiveArea (#PCDATA)><!ELEMENT FileConfig (Info*)><!ELEMENT Info EMPTY>"
       "<!ATTLIST Info File_Name CDATA #REQUIRED IsDefault CDATA #REQUIRED>]>\r\n",
       "Night.xml"},
      // An entity that would name another file: the DTD makes the file one that is not valid.
      {"an entity", "<!DOCTYPE DispatherXML [<!ENTITY n \"Second.xml\">]>\r\n", ""},
      {"an external subset", "<!DOCTYPE DispatherXML SYSTEM \"Dispatcher.dtd\">\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(folder_.path() + "DispatherConfig.xml", decl + c.doctype + body);
    EXPECT_EQ(GetActiveConfigName(folder_.path()), c.expected);
  }
  // The configuration it names, with a document type of its own, gives its run mode.
  write(folder_.path() + "Night.xml",
        decl +
            "<!DOCTYPE VantoraConfig>\r\n<VantoraConfig><OPTIONSET>"
            "<MENURUNMODE>2</MENURUNMODE></OPTIONSET></VantoraConfig>");
  write(folder_.path() + "DispatherConfig.xml", decl + "<!DOCTYPE DispatherXML>\r\n" + body);
  const std::string path = folder_.path() + GetActiveConfigName(folder_.path());
  PathBuffer mode;
  EXPECT_EQ(ReadXmlOption(path.c_str(), "OPTIONSET", "MENURUNMODE", nullptr, mode, kOptionText), 0);
  EXPECT_EQ(mode.view(), "2");
}

TEST_F(DispatcherTest, TheFileNameIsGluedToTheFolderAsGiven) {
  // "m" has no final backslash: the file read is "mDispatherConfig.xml" beside it.
  ASSERT_EQ(native_platform().files->create_directory((folder_.path() + "m").c_str()), 0);
  // This file is inactive, so reading it would give VantoraConfig.xml; the empty result below
  // shows that no separator was added to "m".
  write(folder_.path() + "m\\DispatherConfig.xml",
        "<DispatherXML><IsActiveArea>0</IsActiveArea></DispatherXML>");
  EXPECT_EQ(GetActiveConfigName(folder_.path() + "m"), "");
  write(folder_.path() + "mDispatherConfig.xml",
        "<DispatherXML><IsActiveArea>1</IsActiveArea><FileConfig>" + info("glued.xml", "1") +
            "</FileConfig></DispatherXML>");
  // A name found in neither of the other files' results, so it can only come from the glued path.
  EXPECT_EQ(GetActiveConfigName(folder_.path() + "m"), "glued.xml");
}

TEST_F(DispatcherTest, AnEmptyFolderReadsTheFileOfTheCurrentFolder) {
  dispatcher("<IsActiveArea>1</IsActiveArea><FileConfig>" + info("here.xml", "1") +
             "</FileConfig>");
  // The lambda limits the life of `here` to the one call, so the check and the folder's removal
  // happen after it is gone.
  const std::string name = [&] {
    test::InCurrentFolder here(folder_);
    // An empty folder leaves the bare file name, which is resolved against the current folder.
    return GetActiveConfigName("");
  }();
  EXPECT_EQ(name, "here.xml");
}

// Callers share the facade, so asking for the name has a side effect: the dispatcher file becomes
// the document that the facade holds.
TEST_F(DispatcherTest, TheDispatcherFileStaysLoadedInTheFacade) {
  dispatcher("<IsActiveArea>0</IsActiveArea>");
  // The file has no Info at all, so this name is the fixed one for an inactive area and not one
  // taken from the file.
  ASSERT_EQ(GetActiveConfigName(folder_.path()), "VantoraConfig.xml");
  BXMLFacade& xml = BXMLFacade::Instance();
  EXPECT_EQ(xml.GetSavePath(), folder_.path() + "DispatherConfig.xml");
  BXMLNode active;
  // 1 means the node was found, so the document itself is still loaded and not just its path
  // remembered.
  EXPECT_EQ(xml.SelectSingleNode("DispatherXML/IsActiveArea", &active), 1);
}

}  // namespace
}  // namespace vx
