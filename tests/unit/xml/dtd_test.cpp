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

TEST(XmlProlog, OnlyAPrologShownToReachTheRootWithAnInertDtdAtMostIsClear) {
  using dom::Prolog;
  constexpr Prolog kNone = Prolog::kNoDtd, kInert = Prolog::kInertDtd, kNo = Prolog::kRefused;
  const std::string decl = "<?xml version=\"1.0\" encoding=\"GBK\"?>";
  // 淺 (9C 5C) and 觀 (D3 5B): trail bytes equal to '\' and '['.
  const std::string shallow = "\x9C\x5C", view = "\xD3\x5B";
  struct Case {
    const char* name;
    std::string bytes;
    Prolog prolog;
  } cases[] = {
      {"the root at once", "<r/>", kNone},
      {"declaration, blanks, comment and instruction first",
       decl + "\r\n<!-- <!DOCTYPE r> -->\n<?pi <!DOCTYPE r>?>\t<r/>", kNone},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<r/>", kNone},
      {"a GBK root name", decl + "<\xD6\xD0/>", kNone},
      {"a name starting with an underscore", "<_r/>", kNone},
      // Document types that declare nothing the parser would read elsewhere or expand.
      {"a bare doctype", decl + "\r\n<!DOCTYPE DispatherXML>\r\n<DispatherXML/>", kInert},
      {"a bare doctype with blanks", "<!DOCTYPE\tr  ><r/>", kInert},
      {"doctype after a comment, comment after it", "<!-- c --><!DOCTYPE r><!-- d --><r/>", kInert},
      {"an empty internal subset", "<!DOCTYPE r[]><r/>", kInert},
      {"element and attribute declarations",
       "<!DOCTYPE r [\n<!ELEMENT r (v*)>\n<!ELEMENT v EMPTY>\n"
       "<!ATTLIST v a CDATA #IMPLIED b (x|y) \"x\" c CDATA '&lt;'>\n]>\n<r/>",
       kInert},
      {"a notation", "<!DOCTYPE r [<!NOTATION gif SYSTEM \"image/gif\">]><r/>", kInert},
      {"comments and instructions in the subset",
       "<!DOCTYPE r [<!-- <!ENTITY e \"x\"> ] --><?pi <!ENTITY e \"x\"> ]?>]><r/>", kInert},
      {"an entity declaration and ']' inside literals",
       "<!DOCTYPE r [<!ATTLIST r a CDATA \"<!ENTITY e 'x'>]>\" b CDATA '\"]'>]><r/>", kInert},
      {"GBK names with trail bytes like '\\' and '['",
       decl + "<!DOCTYPE " + shallow + view + " [<!ELEMENT " + shallow + " ANY>]><" + shallow +
           view + "/>",
       kInert},
      {"UTF-16LE bare doctype", "\xFF\xFE" + utf16("<!DOCTYPE r><r/>", false), kInert},
      {"UTF-16BE subset", utf16("<!-- c --><!DOCTYPE r [<!ELEMENT r ANY>]><r/>", true), kInert},
      // Entities and external subsets, and what could hide one.
      {"a general entity", decl + "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", kNo},
      {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p \"x\">]><r/>", kNo},
      {"an unparsed entity", "<!DOCTYPE r [<!ENTITY e SYSTEM \"a.gif\" NDATA gif>]><r/>", kNo},
      {"an entity after inert declarations",
       "<!DOCTYPE r [<!ELEMENT r ANY><!-- c --><!ENTITY e \"x\">]><r/>", kNo},
      {"an entity after a literal that holds ']>'",
       "<!DOCTYPE r [<!ATTLIST r a CDATA \"]>\"><!ENTITY e \"x\">]><r/>", kNo},
      {"an entity in lower case", "<!DOCTYPE r [<!entity e \"x\">]><r/>", kNo},
      {"a declaration in lower case", "<!DOCTYPE r [<!element r ANY>]><r/>", kNo},
      {"a parameter-entity reference", "<!DOCTYPE r [%p;]><r/>", kNo},
      {"a parameter-entity reference in a declaration", "<!DOCTYPE r [<!ELEMENT r %p;>]><r/>", kNo},
      {"a conditional section", "<!DOCTYPE r [<![INCLUDE[<!ELEMENT r ANY>]]>]><r/>", kNo},
      {"an external subset", "<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", kNo},
      {"an external subset and an internal one", "<!DOCTYPE r SYSTEM \"r.dtd\" []><r/>", kNo},
      {"a public identifier", "<!DOCTYPE r PUBLIC \"-//x//y\" \"r.dtd\"><r/>", kNo},
      {"an identifier in lower case", "<!DOCTYPE r system \"r.dtd\"><r/>", kNo},
      {"a doctype without a name", "<!DOCTYPE [<!ELEMENT r ANY>]><r/>", kNo},
      {"a doctype glued to its name", "<!DOCTYPEr><r/>", kNo},
      {"two doctypes", "<!DOCTYPE r><!DOCTYPE r [<!ENTITY e \"x\">]><r/>", kNo},
      {"doctype in lower case is no root either", "<!doctype r><r/>", kNo},
      {"a subset that never ends", "<!DOCTYPE r [<!ELEMENT r ANY><r/>", kNo},
      {"a literal that never ends", "<!DOCTYPE r [<!ATTLIST r a CDATA \"x>]><r/>", kNo},
      {"a declaration that never ends", "<!DOCTYPE r [<!ELEMENT r ANY", kNo},
      {"a '<' inside a declaration", "<!DOCTYPE r [<!ELEMENT r <!ENTITY e \"x\">>]><r/>", kNo},
      {"a control character in the subset", "<!DOCTYPE r [<!-- \x1B$B -->]><r/>", kNo},
      {"a control character in a literal", "<!DOCTYPE r [<!ATTLIST r a CDATA \"\x1B\">]><r/>", kNo},
      {"UTF-16LE entity", "\xFF\xFE" + utf16("<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", false), kNo},
      {"UTF-16BE external subset", utf16("<!DOCTYPE r SYSTEM \"r.dtd\"><r/>", true), kNo},
      // Prologs that are not shown to reach the root at all.
      {"a comment that never ends", "<!-- <r/>", kNo},
      {"an instruction that never ends", "<?pi <r/>", kNo},
      {"empty", "", kNo},
      {"blanks only", " \r\n", kNo},
      {"text before the root", "x<r/>", kNo},
      {"a control character in a comment", "<!-- \x1B$B --><r/>", kNo},
      {"UTF-7 could hide markup", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><r/>", kNo},
      {"EBCDIC likewise", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r/>", kNo},
      {"UTF-16 named in single bytes", "<?xml version='1.0' encoding='UTF-16'?><r/>", kNo},
      {"ISO-8859-1 keeps ASCII", "<?xml version='1.0' encoding='ISO-8859-1'?><r/>", kNone},
      {"UTF-16LE with its mark", "\xFF\xFE" + utf16("<r/>", false), kNone},
      {"UTF-16BE with its mark", "\xFE\xFF" + utf16("<r/>", true), kNone},
      {"UTF-16LE without a mark", utf16("<?xml version='1.0' encoding='UTF-16'?><r/>", false),
       kNone},
      {"UTF-16 declaring a single-byte code",
       utf16("<?xml version='1.0' encoding='GBK'?><r/>", false), kNo},
      {"UTF-16LE declaring its own order",
       "\xFF\xFE" + utf16("<?xml version='1.0' encoding='UTF-16LE'?><r/>", false), kNone},
      {"UTF-16BE declaring its own order",
       utf16("<?xml version='1.0' encoding='utf-16be'?><r/>", true), kNone},
      // The parser may switch to the declared order after the first characters.
      {"UTF-16LE declaring the other order",
       "\xFF\xFE" + utf16("<?xml version='1.0' encoding='UTF-16BE'?><r/>", false), kNo},
      {"UTF-16BE declaring the other order",
       "\xFE\xFF" + utf16("<?xml version='1.0' encoding='UTF-16LE'?><r/>", true), kNo},
      // In single bytes this reads as '<' and a zero: no root, so not clear.
      {"UTF-16 markup after a single-byte declaration", decl + utf16("<!DOCTYPE r><r/>", false),
       kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dom::look_at_prolog(c.bytes), c.prolog);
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
      {"a bare doctype", decl + "<!DOCTYPE r><r><v>text</v></r>", 1, 1},
      {"an empty internal subset", decl + "<!DOCTYPE r []><r><v>text</v></r>", 1, 1},
      {"declarations of elements, attributes and a notation",
       decl + "<!DOCTYPE r [<!ELEMENT r (v)><!ELEMENT v (#PCDATA)><!ATTLIST v a CDATA #IMPLIED>"
              "<!NOTATION n SYSTEM \"x\"><!-- <!ENTITY e \"no\"> -->]><r><v>text</v></r>",
       1, 1},
      {"UTF-16LE with its mark, no DTD", "\xFF\xFE" + utf16("<r><v>text</v></r>", false), 1, 1},
      {"not well formed either way", decl + "<r><v></r>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "doc.xml";
    write_bytes(path, c.bytes);
    BXML xml;
    ASSERT_EQ(xml.Initialize(), 1);
    // Not validated: read as the DOM reads a document, whatever it declares.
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
    if (c.refused) {
      EXPECT_EQ(text_of(v), "text");
    } else {
      EXPECT_NE(xml.GetErrorInfo(), "");
    }
    // The refusal is for that load only: the next plain one reads the DTD again.
    EXPECT_EQ(xml.Open(path.c_str()), c.plain);
  }
}

TEST(XmlDocument, ADtdIsRefusedBeforeAnythingOfItIsRead) {
  const std::string folder = scratch_folder();
  // A UTF-16LE file whose declaration names UTF-16BE, so long that its first 45 characters end
  // right after the root's '<': Wine's MSXML reads those in the order of the mark and the rest
  // in the declared one, where the bytes that follow in little-endian order as one character
  // of a name say "!DOCTYPE" in big-endian order.
  const std::string switch_decl = "<?xml version=\"1.0\"    encoding=\"UTF-16BE\"?>";
  ASSERT_EQ(switch_decl.size() + 1, 45u);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      // A 100 KB entity used 20,000 times: 2 GB once expanded.
      {"entities that blow up", test::entity_blow_up("r", "<r><v Value=\"", "\"/></r>")},
      // Refused without being fetched: the file named does not exist and the parse stops first.
      {"an external subset", "<!DOCTYPE r SYSTEM \"missing.dtd\"><r><v/></r>"},
      {"a DTD after a switch of byte order",
       "\xFF\xFE" + utf16(switch_decl + "<", false) +
           utf16("!DOCTYPE r [<!ENTITY e \"x\">]><r><v>&e;</v></r>", true)},
      // UTF-16 with its mark: the look reads it in 16-bit units.
      {"UTF-16LE with its mark",
       "\xFF\xFE" + utf16("<!DOCTYPE r [<!ENTITY e \"x\">]><r><v>&e;</v></r>", false)},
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
