// Files written by one DOM and read by the other. Each backend writes the exchange document
// and compares it with its committed copy in data/ (exchange_libxml2.xml, exchange_msxml.xml);
// each backend reads both copies. VX_XML_REFRESH=1 rewrites this backend's copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/paths.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml_fixture.h"

namespace vx::test {
namespace {

struct Record {
  const char* id;
  const char* given;   // the Name value as set
  const char* stored;  // as it reads back
  const char* text;    // the record's text
  bool gbk;
};

const Record kRecords[] = {
    {"1", "X:\\Games\\RPG\\  ", "X:/Games/RPG/", "plain", false},
    {"2", "it's \"quoted\" & <tagged>", "it's \"quoted\" & <tagged>", "a & b < c", false},
    {"3", "游戏\\淺水 表 ", "游戏/淺水 表", "淺", true},
    {"4", "菜单", "菜单", "表 淺 游戏", true},
};

std::string data_file(const std::string& backend) {
  return windows_path(std::string(VX_XML_DATA) + "/exchange_" + backend + ".xml");
}

// The exchange document: a GBK declaration, the version element and the records.
void write_exchange(const std::string& path, bool with_gbk) {
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_TRUE(dom::load_xml(xml.GetDocPtr(),
                            "<?xml version=\"1.0\" encoding=\"GBK\"?>"
                            "<Exchange><UserVersion>2.10</UserVersion><List/></Exchange>"));
  BXMLNode list;
  ASSERT_EQ(xml.SelectSingleNode("Exchange/List", &list), 1);
  for (const Record& r : kRecords) {
    if (r.gbk && !with_gbk) continue;
    BXMLNode record;
    ASSERT_EQ(list.AddAttribute("Record", &record), 1);
    ASSERT_EQ(record.SetAttributeVal("id", r.id), 1);
    ASSERT_EQ(record.SetAttributeVal("Name", r.given), 1);
    ASSERT_EQ(record.SetNodeName(r.text), 1);
  }
  ASSERT_EQ(xml.Save(path.c_str()), 1);
}

// Reads an exchange file: the version and every record it holds as written; the ASCII records
// always, the GBK ones when required.
void expect_exchange(const std::string& path, bool gbk_required) {
  SCOPED_TRACE(path);
  BXML xml;
  ASSERT_EQ(xml.Initialize(), 1);
  ASSERT_EQ(xml.Open(path.c_str()), 1) << xml.GetErrorInfo();
  std::string version;
  EXPECT_EQ(BXML::GetVersion2(version, path.c_str()), 1);
  EXPECT_EQ(version, "2.10");
  BXMLNodes all;
  ASSERT_EQ(xml.SelectNodes("Exchange/List/Record", &all), 1);
  long present = 0;
  for (const Record& r : kRecords) {
    BXMLNode record;
    if (!xml.SelectSingleNode("Record", "id", r.id, &record)) {
      EXPECT_TRUE(r.gbk && !gbk_required) << "record " << r.id << " missing";
      continue;
    }
    ++present;
    EXPECT_EQ(record.GetAttributeVal("Name"), r.stored) << r.id;
    EXPECT_EQ(text_of(record), r.text) << r.id;
    // Found by the value as first given.
    BXMLNode by_name;
    EXPECT_EQ(xml.SelectSingleNode("Record", "Name", r.given, &by_name), 1) << r.id;
  }
  EXPECT_EQ(all.GetNodeCounts(), present);
}

TEST(XmlCrossBackend, WritesTheExchangeFileAsCommitted) {
  std::string written = scratch_folder() + "exchange.xml";
  write_exchange(written, dom_saves_declared_encoding());
  std::string bytes = read_bytes(written);
  std::string committed = data_file(backend_name());
  const char* refresh = std::getenv("VX_XML_REFRESH");
  if (refresh && std::string(refresh) == "1") write_bytes(committed, bytes);
  EXPECT_EQ(bytes, read_bytes(committed))
      << "this DOM now writes the exchange document differently; check the change and rerun "
         "with VX_XML_REFRESH=1 to update "
      << committed;
  expect_exchange(written, dom_saves_declared_encoding());
}

TEST(XmlCrossBackend, ReadsTheFileLibxml2Wrote) { expect_exchange(data_file("libxml2"), true); }

TEST(XmlCrossBackend, ReadsTheFileMsxmlWrote) { expect_exchange(data_file("msxml"), false); }

}  // namespace
}  // namespace vx::test
