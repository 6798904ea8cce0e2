// Documents that declare a DTD: the look at a file's prolog, and Open asked to refuse them (the
// readers of files that others write ask for it) or left to read them as the DOM does.
#include <gtest/gtest.h>

#include <string>

#include "doubles/faulty_files.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "support/entity_blow_up.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/dom/prolog.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

// The text as UTF-16 bytes of one byte order (ASCII texts only).
std::string utf16(const std::string& ascii, bool big) {
  std::string out;
  for (char c : ascii) {
    out += big ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return out;
}

TEST(XmlProlog, OnlyAPrologThatReachesTheRootWithoutADoctypeIsClear) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
  struct Case {
    const char* name;
    std::string bytes;
    bool clear;
  } cases[] = {
      {"the root at once", "<r/>", true},
      {"declaration, blanks, comment and instruction first",
       decl + "\r\n<!-- <!DOCTYPE r> -->\n<?pi <!DOCTYPE r>?>\t<r/>", true},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<r/>", true},
      {"a GBK root name", decl + "<\xD6\xD0/>", true},
      {"a name starting with an underscore", "<_r/>", true},
      {"internal subset", decl + "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", false},
      {"external subset only", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", false},
      {"doctype after a comment", "<!-- c --><!DOCTYPE r><r/>", false},
      {"doctype in lower case is no root either", "<!doctype r><r/>", false},
      {"a comment that never ends", "<!-- <r/>", false},
      {"an instruction that never ends", "<?pi <r/>", false},
      {"empty", "", false},
      {"blanks only", " \r\n", false},
      {"text before the root", "x<r/>", false},
      {"a control character in a comment", "<!-- \x1B$B --><r/>", false},
      {"UTF-7 could hide markup", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r/>", false},
      {"EBCDIC likewise", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r/>", false},
      {"UTF-16 named in single bytes", "<?xml version='1.0' encoding='UTF-16'?><r/>", false},
      {"ISO-8859-1 keeps ASCII", "<?xml version='1.0' encoding='ISO-8859-1'?><r/>", true},
      {"UTF-16LE with its mark", "\xFF\xFE" + utf16("<r/>", false), true},
      {"UTF-16BE with its mark", "\xFE\xFF" + utf16("<r/>", true), true},
      {"UTF-16LE without a mark", utf16("<?xml version='1.0' encoding='UTF-16'?><r/>", false),
       true},
      {"UTF-16LE doctype", "\xFF\xFE" + utf16("<!DOCTYPE r><r/>", false), false},
      {"UTF-16BE doctype", utf16("<!-- c --><!DOCTYPE r><r/>", true), false},
      {"UTF-16 declaring a single-byte code",
       utf16("<?xml version='1.0' encoding='GBK'?><r/>", false), false},
      {"UTF-16LE declaring its own order",
       "\xFF\xFE" + utf16("<?xml version='1.0' encoding='UTF-16LE'?><r/>", false), true},
      {"UTF-16BE declaring its own order",
       utf16("<?xml version='1.0' encoding='utf-16be'?><r/>", true), true},
      // The parser may switch to the declared order after the first characters.
      {"UTF-16LE declaring the other order",
       "\xFF\xFE" + utf16("<?xml version='1.0' encoding='UTF-16BE'?><r/>", false), false},
      {"UTF-16BE declaring the other order",
       "\xFE\xFF" + utf16("<?xml version='1.0' encoding='UTF-16LE'?><r/>", true), false},
      // In single bytes this reads as '<' and a zero: no root, so not clear.
      {"UTF-16 markup after a single-byte declaration", decl + utf16("<!DOCTYPE r><r/>", false),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dom::prolog_has_no_dtd(c.bytes), c.clear);
  }
}

TEST(XmlDocument, OpenRefusesADtdOnlyWhenAsked) {
  const std::string folder = scratch_folder();
  const std::string decl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int plain;    // Open(path)
    int refused;  // Open(path, kOpenRefuseDtd)
  } cases[] = {
      {"no DTD", decl + "<!-- c --><r><v>text</v></r>", 1, 1},
      {"internal subset", decl + "<!DOCTYPE r [<!ENTITY e \"text\">]><r><v>&e;</v></r>", 1, 0},
      {"an empty internal subset", decl + "<!DOCTYPE r []><r><v>text</v></r>", 1, 0},
      {"not well formed either way", decl + "<r><v></r>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "doc.xml";
    write_bytes(path, c.bytes);
    BXML xml;
    ASSERT_EQ(xml.Initialize(), 1);
    // Not validated: these DTDs declare entities, no elements.
    ASSERT_EQ(xml.try_set_reading_options(), 0);
    BXMLNode v;
    EXPECT_EQ(xml.Open(path.c_str(), BXML::kOpenDefault), c.plain);
    if (c.plain) {
      ASSERT_EQ(xml.SelectSingleNode("r/v", &v), 1);
      EXPECT_EQ(text_of(v), "text");
    }
    EXPECT_EQ(xml.Open(path.c_str(), BXML::kOpenRefuseDtd), c.refused);
    EXPECT_EQ(xml.GetSavePath(), path);
    // A refused document leaves the document empty, as a file that does not parse does.
    EXPECT_EQ(xml.SelectSingleNode("r/v", &v), c.refused);
    if (!c.refused) {
      EXPECT_NE(xml.GetErrorInfo(), "");
    }
    // The refusal is for that load only: the next plain one reads the DTD again.
    EXPECT_EQ(xml.Open(path.c_str()), c.plain);
  }
}

TEST(XmlDocument, ADtdIsRefusedBeforeAnythingOfItIsRead) {
  const std::string folder = scratch_folder();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      // A 100 KB entity used 20,000 times: 2 GB once expanded.
      {"entities that blow up", test::entity_blow_up("r", "<r><v Value=\"", "\"/></r>")},
      // Refused without being fetched: the file named does not exist and the parse stops first.
      {"an external subset", "<!DOCTYPE r SYSTEM \"missing.dtd\"><r><v/></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(folder + "doc.xml", c.bytes);
    BXML xml;
    ASSERT_EQ(xml.Initialize(), 1);
    EXPECT_EQ(xml.Open((folder + "doc.xml").c_str(), BXML::kOpenRefuseDtd), 0);
    BXMLNode v;
    EXPECT_EQ(xml.SelectSingleNode("//v", &v), 0);
  }
}

TEST(XmlDocument, ADtdAfterASwitchOfByteOrderIsRefused) {
  // A UTF-16LE file whose declaration names UTF-16BE, so long that its first 45 characters end
  // right after the root's '<': Wine's MSXML reads those in the order of the mark and the rest
  // in the declared one, where the bytes that follow in little-endian order as one character
  // of a name say "!DOCTYPE" in big-endian order.
  const std::string folder = scratch_folder();
  const std::string decl = "<?xml version=\"1.0\"    encoding=\"UTF-16BE\"?>";
  ASSERT_EQ(decl.size() + 1, 45u);
  write_bytes(folder + "switch.xml",
              "\xFF\xFE" + utf16(decl + "<", false) +
                  utf16("!DOCTYPE r [<!ENTITY e \"x\">]><r><v>&e;</v></r>", true));
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  EXPECT_EQ(xml.Open((folder + "switch.xml").c_str(), BXML::kOpenRefuseDtd), 0);
  BXMLNode v;
  EXPECT_EQ(xml.SelectSingleNode("//v", &v), 0);
}

TEST(XmlDocument, ARefusedFileOfAnotherEncodingIsRefusedAsWell) {
  // UTF-16 with its mark: the look reads it in 16-bit units.
  const std::string folder = scratch_folder();
  write_bytes(folder + "wide.xml",
              "\xFF\xFE" + utf16("<!DOCTYPE r [<!ENTITY e \"x\">]><r><v>&e;</v></r>", false));
  write_bytes(folder + "wide_plain.xml", "\xFF\xFE" + utf16("<r><v>x</v></r>", false));
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  EXPECT_EQ(xml.Open((folder + "wide.xml").c_str(), BXML::kOpenRefuseDtd), 0);
  ASSERT_EQ(xml.Open((folder + "wide_plain.xml").c_str(), BXML::kOpenRefuseDtd), 1);
  BXMLNode v;
  ASSERT_EQ(xml.SelectSingleNode("r/v", &v), 1);
  EXPECT_EQ(text_of(v), "x");
}

TEST(XmlDocument, AFileTheLibraryCannotReadIsRefusedNotHandedToTheDom) {
  // The read fails (a writer holds the file, the share breaks off) while the DOM itself could
  // read the file a moment later: the refusal must not rest on the DOM's own reading.
  const std::string folder = scratch_folder();
  const std::string path = folder + "doc.xml";
  write_bytes(path, "<!DOCTYPE r [<!ENTITY e \"text\">]><r><v>&e;</v></r>");
  for (long error : {err::kSharingViolation, err::kAccessDenied}) {
    SCOPED_TRACE(error);
    test::FaultyFiles files;
    files.fail(test::FileOp::kRead, path, error);
    ScopedPlatform ports(Platform{.files = &files});
    BXML xml;
    ASSERT_EQ(xml.Initialize(), 1);
    EXPECT_EQ(xml.Open(path.c_str(), BXML::kOpenRefuseDtd), 0);
    BXMLNode v;
    EXPECT_EQ(xml.SelectSingleNode("//v", &v), 0);
    EXPECT_EQ(files.paths(test::FileOp::kRead).size(), 1u);
  }
}

}  // namespace
}  // namespace vx::test
