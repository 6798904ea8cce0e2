// The direct option reader: the run mode and other options of a configuration file, read with
// a DOM document of its own (libxml2 natively, MSXML's default document class under Wine).
#include "config/option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/fake_com.h"
#include "doubles/fake_ui.h"
#include "platform/com.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/entity_blow_up.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

// Debug output comes in pairs: this text, then the path that was loaded as a line of its own.
constexpr const char* kTrace = "xmlDoc->load( lpXmlName )";
// What a caller's buffer holds before the call, to see whether it was written.
constexpr const char* kUntouched = "untouched";

// ReadXmlOption runs against the COM and UI doubles installed by ports_, while the fixture makes
// its files and the thread's real COM through native_platform().
class OptionReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The DOM needs the real COM of the thread (MSXML under Wine); the double counts what the
    // reader asks of it.
    com_initialized_ = real_com_ && native_platform().com->initialize_apartment() >= 0;
    // With an empty folder path, the file name below would be relative and land in the current
    // folder.
    ASSERT_FALSE(folder_.path().empty());
    path_ = folder_.path() + "VantoraConfig.xml";
  }
  void TearDown() override {
    // S_FALSE also counts as a successful initialisation in SetUp and needs its own uninitialise;
    // a failed one must not be undone.
    if (com_initialized_) native_platform().com->uninitialize();
  }

  // A failed assertion leaves only this helper, so the calling test still runs on.
  void write(const std::string& bytes) {
    ASSERT_EQ(native_platform().files->write_file(path_.c_str(), bytes), 0);
  }
  // The body goes straight under the document element, so a section at its top level is a child of
  // that element.
  void config(const std::string& body) {
    write("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig>" + body +
          "</VantoraConfig>");
  }
  // The buffer is refilled with the marker before each call, so text left from an earlier read
  // cannot pass for a result. A null file means path_ here, so the reader's own default path has
  // to be tested by calling it directly.
  int read(const char* attr, int mode, const char* file = nullptr) {
    out_.assign(kUntouched);
    return ReadXmlOption(file ? file : path_.c_str(), "OPTIONSET", "MENURUNMODE", attr, out_, mode);
  }
  std::vector<std::string> traced(const std::string& path, int times) {
    std::vector<std::string> lines;
    for (int i = 0; i < times; ++i) {
      lines.push_back(kTrace);
      lines.push_back(path);
    }
    return lines;
  }

  // SetUp looks at this flag, so a derived fixture must clear it in its constructor.
  bool real_com_ = true;
  bool com_initialized_ = false;
  test::FakeCom com_;
  test::FakeUi ui_;
  // Holds the addresses of ui_ and com_, so it is declared after them and destroyed before them.
  ScopedPlatform ports_{Platform{.ui = &ui_, .com = &com_}};
  test::TempFolder folder_;
  std::string path_;
  PathBuffer out_;
};

// An absent section or option is no failure: the result is 0 and the buffer keeps its marker. An
// absent attribute on an option that was found gives -1.
TEST_F(OptionReaderTest, TheFirstOptionOfTheFirstSectionUnderTheDocumentElement) {
  struct Case {
    const char* name;
    std::string body;
    // 0 reads the option's text, 1 the attribute named in the call; 2 stands for a mode that is
    // neither.
    int mode;
    int result;
    std::string out;
  } cases[] = {
      {"the run mode", "<OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET>", 0, 0, "2"},
      {"the text of its descendants", "<OPTIONSET><MENURUNMODE><v>3</v></MENURUNMODE></OPTIONSET>",
       0, 0, "3"},
      {"an empty option", "<OPTIONSET><MENURUNMODE/></OPTIONSET>", 0, 0, ""},
      {"GBK text", "<OPTIONSET><MENURUNMODE>淺色</MENURUNMODE></OPTIONSET>", 0, 0, "淺色"},
      {"the first option",
       "<OPTIONSET><MENURUNMODE>1</MENURUNMODE><MENURUNMODE>2</MENURUNMODE>"
       "</OPTIONSET>",
       0, 0, "1"},
      {"only the first section is looked at",
       "<OPTIONSET><OTHER>9</OTHER></OPTIONSET><OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET>",
       0, 0, kUntouched},
      {"no option", "<OPTIONSET><OTHER>2</OTHER></OPTIONSET>", 0, 0, kUntouched},
      {"no section", "<MENURUNMODE>2</MENURUNMODE>", 0, 0, kUntouched},
      {"a section deeper down is not a child",
       "<Group><OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET></Group>", 0, 0, kUntouched},
      {"an attribute", "<OPTIONSET><MENURUNMODE Value=\"淺2\">1</MENURUNMODE></OPTIONSET>", 1, 0,
       "淺2"},
      {"a missing attribute", "<OPTIONSET><MENURUNMODE>1</MENURUNMODE></OPTIONSET>", 1, -1,
       kUntouched},
      {"another mode reads nothing", "<OPTIONSET><MENURUNMODE>1</MENURUNMODE></OPTIONSET>", 2, 0,
       kUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config(c.body);
    // The attribute name is passed in mode 0 as well, where these options lack it and the read
    // still succeeds.
    EXPECT_EQ(read("Value", c.mode), c.result);
    EXPECT_EQ(std::string(out_.c_str()), c.out);
  }
}

TEST_F(OptionReaderTest, AValueFitsTheBufferWholeOrNotAtAll) {
  // 259 bytes and the zero fill the 260 bytes; one more byte would be cut, so it fails.
  const std::string fits(259, '7');
  config("<OPTIONSET><MENURUNMODE>" + fits + "</MENURUNMODE></OPTIONSET>");
  EXPECT_EQ(read(nullptr, 0), 0);
  EXPECT_EQ(std::string(out_.c_str()), fits);
  config("<OPTIONSET><MENURUNMODE>" + fits + "7</MENURUNMODE></OPTIONSET>");
  EXPECT_EQ(read(nullptr, 0), -1);
  // The marker is still whole, so an oversized value of 260 digits leaves no cut-off part behind.
  EXPECT_EQ(std::string(out_.c_str()), kUntouched);
}

TEST_F(OptionReaderTest, TheLoadIsTracedOnceAndAgainOnAFailure) {
  config("<OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET>");
  ASSERT_EQ(read(nullptr, 0), 0);
  EXPECT_EQ(ui_.debug_lines(), traced(path_, 1));

  struct Case {
    const char* name;
    std::string bytes;
  } failures[] = {{"missing file", ""}, {"not well formed", "<VantoraConfig><OPTIONSET>"}};
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    // A new UI double for each case, so its debug lines hold this load alone and not those of the
    // successful read above.
    test::FakeUi ui;
    ScopedPlatform ports(Platform{.ui = &ui, .com = &com_});
    // The file of the case before must go first: empty bytes mean that none is written in its
    // place.
    native_platform().files->delete_file(path_.c_str());
    if (!c.bytes.empty()) write(c.bytes);
    EXPECT_EQ(read(nullptr, 0), -1);
    EXPECT_EQ(std::string(out_.c_str()), kUntouched);
    // Two pairs, four lines in all: one for the load and one more for its failure.
    EXPECT_EQ(ui.debug_lines(), traced(path_, 2));
    EXPECT_TRUE(ui.boxes().empty());
  }
}

// The last case is small and valid, so it shows that the DTD itself is refused and not just the
// size of its expansion.
TEST_F(OptionReaderTest, AFileWithADtdIsNotValidXml) {
  struct Case {
    const char* name;
    std::string bytes;
    int mode;
  } cases[] = {
      // The entity's text is a number: expanded, the option would read as one.
      {"entities that blow up in the text",
       test::entity_blow_up("VantoraConfig", "<VantoraConfig><OPTIONSET><MENURUNMODE>",
                            "</MENURUNMODE></OPTIONSET></VantoraConfig>", '7'),
       0},
      {"entities that blow up in an attribute",
       test::entity_blow_up("VantoraConfig", "<VantoraConfig><OPTIONSET><MENURUNMODE Value=\"",
                            "\"/></OPTIONSET></VantoraConfig>", '7'),
       1},
      {"a DTD the file is valid against",
       "<!DOCTYPE VantoraConfig [<!ELEMENT VantoraConfig (OPTIONSET)>"
       "<!ELEMENT OPTIONSET (MENURUNMODE)><!ELEMENT MENURUNMODE (#PCDATA)>"
       "<!ENTITY m \"2\">]><VantoraConfig><OPTIONSET><MENURUNMODE>&m;"
       "</MENURUNMODE></OPTIONSET></VantoraConfig>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeUi ui;
    ScopedPlatform ports(Platform{.ui = &ui, .com = &com_});
    write(c.bytes);
    EXPECT_EQ(read("Value", c.mode), -1);
    EXPECT_EQ(std::string(out_.c_str()), kUntouched);
    // The second pair places the failure at the load. A -1 from a missing attribute would
    // otherwise look the same.
    EXPECT_EQ(ui.debug_lines(), traced(path_, 2));
  }
}

// A DTD that declares no entity and names nothing outside is read past, whether the file is
// valid against it or not: the run mode is the file's.
TEST_F(OptionReaderTest, AFileWithAnInertDtdIsRead) {
  const std::string body =
      "<VantoraConfig><OPTIONSET><MENURUNMODE>1</MENURUNMODE></OPTIONSET>"
      "</VantoraConfig>";
  struct Case {
    const char* name;
    std::string doctype;
  } cases[] = {
      {"a bare doctype", "<!DOCTYPE VantoraConfig>\r\n"},
      {"declarations the file is not valid against",
       "<!DOCTYPE VantoraConfig [<!ELEMENT VantoraConfig EMPTY>]>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.doctype + body);
    EXPECT_EQ(read(nullptr, 0), 0);
    EXPECT_EQ(std::string(out_.c_str()), "1");
  }
}

TEST_F(OptionReaderTest, WithoutAPathTheConfigurationFileOfTheCurrentFolder) {
  config("<OPTIONSET><MENURUNMODE>1</MENURUNMODE></OPTIONSET>");
  out_.clear();
  // The lambda keeps the change of folder to this one call.
  const int result = [&] {
    test::InCurrentFolder here(folder_);
    return ReadXmlOption(nullptr, "OPTIONSET", "MENURUNMODE", nullptr, out_, 0);
  }();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::string(out_.c_str()), "1");
  // The trace shows the bare default name, not the full path of the file in the folder.
  EXPECT_EQ(ui_.debug_lines(), traced("VantoraConfig.xml", 1));
}

// Success codes, S_FALSE among them, must be balanced by one uninitialise; a failure code must
// not, or the reader would undo an initialisation that belongs to someone else.
TEST_F(OptionReaderTest, OnlyAComInitialisationItWasGivenIsUndone) {
  config("<OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET>");
  struct Case {
    const char* name;
    std::int32_t hr;
    int undone;
  } cases[] = {
      {"S_OK", 0, 1},
      {"S_FALSE: already initialised", 1, 1},
      {"RPC_E_CHANGED_MODE: another apartment", static_cast<std::int32_t>(0x80010106u), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeCom com;
    com.set_result(c.hr);
    ScopedPlatform ports(Platform{.ui = &ui_, .com = &com});
    // The option is read even when the double reports a failure, as the fixture has already
    // initialised the thread's real COM.
    EXPECT_EQ(read(nullptr, 0), 0);
    EXPECT_EQ(com.initialized(), 1);
    EXPECT_EQ(com.uninitialized(), c.undone);
  }
}

// A thread without COM cannot make an MSXML document: the failure comes before the load, so
// the trace is written once. libxml2 documents need no COM and are always made.
class OptionReaderWithoutComTest : public OptionReaderTest {
 protected:
  // The constructor runs before SetUp, which then leaves the thread without COM.
  OptionReaderWithoutComTest() { real_com_ = false; }
};

TEST_F(OptionReaderWithoutComTest, NoDocumentIsAFailureTracedOnce) {
#ifndef _WIN32
  // The skip returns from the test at once, so the checks below run only on Windows builds.
  GTEST_SKIP() << "the libxml2 document is made without COM";
#endif
  config("<OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET>");
  EXPECT_EQ(read(nullptr, 0), -1);
  EXPECT_EQ(std::string(out_.c_str()), kUntouched);
  EXPECT_EQ(ui_.debug_lines(), traced(path_, 1));
}

}  // namespace
}  // namespace vx
