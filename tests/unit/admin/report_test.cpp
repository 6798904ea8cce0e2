// The check's report as a script reads it (JSON) and the line it names for a broken menu file
// when the DOM gives none.
#include <gtest/gtest.h>

#include <string>

#include "admin/check_report.h"
#include "admin/check_xml_line.h"

namespace vx::admin {
namespace {

TEST(AdminMarkupLine, FirstFaultOfTheTags) {
  struct Case {
    const char* what;
    const char* text;
    long line;
  } cases[] = {
      {"balanced, with declaration, comment, CDATA and quoted '>'",
       "<?xml version=\"1.0\"?>\n<!-- a > b -->\n<r a=\"x>y\">\n<![CDATA[<not/>]]><e/>\n</r>\n", 0},
      {"an element left open meets its parent's end tag",
       "<V>\n <A>\n  <I n=\"1\">\n  <I n=\"2\"/>\n </A>\n</V>\n", 5},
      {"an end tag of another element", "<r>\n<a>\n</b>\n</r>", 3},
      {"a tag cut before its '>'", "<r>\n<a b=\"1\"\n<c/>\n</r>", 2},
      {"a comment that never ends", "<r>\n<!-- open\n</r>", 2},
      {"a second document element", "<r/>\n<s/>", 2},
      {"a file cut short", "<r>\n<a>\n", 3},
      {"no element at all", "\n", 2},
      // GBK: 淺 is 9C 5C, 表 is B1 ED; no trail byte is '<', '>' or a quote.
      {"GBK names and texts", "<r n=\"\x9C\x5C\">\n<\xB1\xED>\x9C\x5C</\xB1\xED>\n</r>", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstMarkupFaultLine(c.text), c.line) << c.what;
}

TEST(AdminReport, StatusCountsOnlyProblems) {
  Report r;
  r.Section("boot", "b");
  r.Add("a", Level::kOk, "ok");
  r.Add("b", Level::kWarning, "warn", "do");
  EXPECT_EQ(r.ExitStatus(), 0);
  r.Add("c", Level::kProblem, "bad", "fix");
  EXPECT_EQ(r.ExitStatus(), 1);
  EXPECT_EQ(r.problems(), 1);
  EXPECT_EQ(r.warnings(), 1);
}

TEST(AdminReport, JsonEscapesAndConvertsGbkToUtf8) {
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
  Report r;
  r.Section("views", "v");
  // 正常 in GBK, a path with backslashes, a number and a truth value.
  r.Add("view:\xD5\xFD\xB3\xA3", Level::kProblem, "X:\\Games", "fix",
        {Text("folder", "X:\\Games\\\xD5\xFD\xB3\xA3"), Number("programs", -3),
         Bool("present", false)});
  const std::string json = r.Json();
  for (const char* part : {
           "\"status\":1",
           "\"id\":\"view:\xE6\xAD\xA3\xE5\xB8\xB8\"",
           "\"level\":\"problem\"",
           "\"text\":\"X:\\\\Games\"",
           "\"folder\":\"X:\\\\Games\\\\\xE6\xAD\xA3\xE5\xB8\xB8\"",
           "\"programs\":-3",
           "\"present\":false",
       })
    EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
}

}  // namespace
}  // namespace vx::admin
