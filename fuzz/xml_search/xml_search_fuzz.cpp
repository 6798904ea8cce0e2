// Builds a document of random records and checks that the selections built from a value find
// exactly the records that hold it: MakeSearchPath's attribute and text queries, the relative
// query of FindAttribute, and a BCondition of the value as it stands. Values are made of
// quotes, backslashes, blanks, the characters of the query language and GBK characters
// (those whose trail byte is '\', '@', '[', ']' or '|' among them).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"
#include "xml/BCondition.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"

namespace {

// Every GBK character with one of the given trail bytes that converts to Unicode and back.
std::vector<std::string> gbk_characters() {
  std::vector<std::string> out;
  const unsigned char trails[] = {0x40, 0x5B, 0x5C, 0x5D, 0x7C, 0xA1, 0xED};
  for (int lead = 0x81; lead <= 0xFE; lead += 3) {
    for (unsigned char trail : trails) {
      std::string c{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8 = vx::text::to_utf8(c);
      if (utf8.find('?') == std::string::npos && vx::text::from_utf8(utf8) == c) out.push_back(c);
    }
  }
  return out;
}

const std::vector<std::string>& alphabet() {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> p = {"a", "B", "0", " ",  "  ", "'",       "\"",  "\\",      "/",
                                  "[", "]", "@", "=",  "(",  ")",       ",",   "|",       "*",
                                  "<", ">", "&", "!=", ".",  "concat(", "or ", "\x9C\x5C"};
    for (std::string& c : gbk_characters()) p.push_back(c);
    return p;
  }();
  return pieces;
}

std::string make_value(FuzzedDataProvider& in) {
  std::string v;
  int n = in.ConsumeIntegralInRange(0, 8);
  const std::vector<std::string>& a = alphabet();
  while (n-- > 0) v += a[in.ConsumeIntegralInRange<std::size_t>(0, a.size() - 1)];
  return v;
}

std::string stored_form(std::string v) {
  BXML::ExcludeSimble1(v);
  BXML::ExcludeSimble2(v);
  return v;
}

[[noreturn]] void fail(const char* what, const std::string& value, const std::string& got,
                       const std::string& expected) {
  std::fprintf(stderr, "%s\nvalue: [%s]\nquery: %s\nfound: %s\nexpected: %s\n", what, value.c_str(),
               BXML::MakeSearchPath("Game", "Path", value.c_str()).c_str(), got.c_str(),
               expected.c_str());
  std::abort();
}

// The record numbers of a list, in order.
std::string numbers_of(const BXMLNodes& nodes) {
  std::string out;
  long count = nodes.GetNodeCounts();
  for (long i = 0; i < count; ++i) {
    BXMLNode item;
    if (!nodes.GetItem(i, &item)) return "<item failed>";
    out += item.GetAttributeVal("n") + ",";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  BXML xml;
  if (!xml.Initialize() || !vx::dom::load_xml(xml.GetDocPtr(), "<List/>")) std::abort();
  BXMLNode root;
  if (!xml.GetRoot(&root)) std::abort();

  std::vector<std::string> given;
  int records = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < records; ++i) {
    BXMLNode record;
    std::string v = make_value(in);
    if (!root.AddChild("Game", &record) || !record.SetAttributeVal("n", i) ||
        !record.SetAttributeVal("Path", v.c_str()) || !record.SetNodeName(v.c_str())) {
      fail("a record could not be made", v, "", "");
    }
    if (record.GetAttributeVal("Path") != stored_form(v)) {
      fail("the value did not read back normalised", v, record.GetAttributeVal("Path"),
           stored_form(v));
    }
    given.push_back(v);
  }

  int searches = in.ConsumeIntegralInRange(1, 4);
  while (searches-- > 0) {
    // A value some record was given, or a new one.
    std::string value = !given.empty() && in.ConsumeBool()
                            ? given[in.ConsumeIntegralInRange<std::size_t>(0, given.size() - 1)]
                            : make_value(in);
    std::string by_attribute, by_text, by_condition;
    for (std::size_t i = 0; i < given.size(); ++i) {
      std::string n = std::to_string(i) + ",";
      if (stored_form(given[i]) == stored_form(value)) by_attribute += n;
      // Text is stored as given; the text query normalises the searched value.
      if (given[i] == stored_form(value)) by_text += n;
      // A condition takes the value as it stands.
      if (stored_form(given[i]) == value) by_condition += n;
    }

    BXMLNodes found;
    if (!xml.SelectNodes("Game", "Path", value.c_str(), &found))
      fail("query failed", value, "", "");
    if (numbers_of(found) != by_attribute) {
      fail("attribute query", value, numbers_of(found), by_attribute);
    }
    BXMLNode first;
    int single = xml.SelectSingleNode("Game", "Path", value.c_str(), &first);
    if (single != (by_attribute.empty() ? 0 : 1) ||
        (single &&
         first.GetAttributeVal("n") + "," != by_attribute.substr(0, by_attribute.find(',') + 1))) {
      fail("single attribute query", value, first.GetAttributeVal("n"), by_attribute);
    }
    if (!root.FindAttribute("Game", "Path", value.c_str(), &found) ||
        numbers_of(found) != by_attribute) {
      fail("relative attribute query", value, numbers_of(found), by_attribute);
    }
    if (!xml.SelectNodes("Game", value.c_str(), &found) || numbers_of(found) != by_text) {
      fail("text query", value, numbers_of(found), by_text);
    }
    BCondition cond("//Game");
    cond.AddCondition("Path", value.c_str(), OP_EQUAL);
    if (!xml.SelectNodes("Game", &cond, &found) || numbers_of(found) != by_condition) {
      fail("condition query", value, numbers_of(found), by_condition);
    }
  }
  return 0;
}
