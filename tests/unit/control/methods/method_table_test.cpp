#include "control/method_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "doubles/fake_control_host.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

// The identifiers a page's script relies on: the about box has the standard identifier, the
// others follow from 1 in the table's order; names and parameters are usable by a script.
TEST(MethodTable, IdentifiersFollowTheTableOrderAndNamesAreDistinct) {
  MethodList table = MethodTable();
  ASSERT_GT(table.size(), 1u);
  EXPECT_EQ(table.begin()->id, kDispidAboutBox);
  EXPECT_STREQ(table.begin()->name, "AboutBox");
  long next = 1;
  std::set<std::string> names;
  for (const MethodEntry& m : table) {
    if (m.id != kDispidAboutBox) {
      EXPECT_EQ(m.id, next++) << m.name;
    }
    std::string lower = m.name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.insert(lower).second) << m.name << " is not told apart from another";
    EXPECT_EQ(FindMethodById(m.id), &m) << m.name;
    EXPECT_EQ(FindMethodByName(m.name), &m) << m.name;
    ASSERT_LE(m.arg_count, kMaxMethodArgs) << m.name;
    for (int i = 0; i < m.arg_count; ++i) {
      EXPECT_EQ(FindArgumentByName(m, m.arg_names[i]), i) << m.name << " argument " << i;
    }
  }
}

// The interface the menu's pages and compiled clients are bound to: each method keeps its
// identifier, its name and its parameters' names. A method left out of the table, renumbered or
// renamed fails here; a new one needs no line here.
TEST(MethodTable, KeepsThePublishedMethods) {
  struct Published {
    long id;
    const char* name;
    std::vector<std::string> args;
  } published[] = {
      {-552, "AboutBox", {}},
      {1, "KVCIO_LeftViewClick", {"lpItemName"}},
      {2, "KVCIO_TopPaneClick", {"lpLableName"}},
      {3, "KVCIO_ListItemClick", {"lpGameName", "lType"}},
      {4, "TestFunc", {}},
      {5, "KVSIO_LeftViewClick", {"lpOpreations", "lpName"}},
      {6, "KVSIO_TopPaneClick", {"lpName"}},
      {7, "KVSIO_ListItemClick", {"lpName", "bDefault"}},
      {8, "KVIO_ISServerOrClient", {"lpSrvClntName"}},
      {9, "KVIO_GetHttpString", {"dwType"}},
      {10, "KVCIO_EscF11KeyDown", {}},
      {11, "KVSIO_PopupWarning", {"lpCaption", "lpText"}},
      {12, "KVCIO_GameSortClick", {"lpGameStr"}},
      {13, "KVSIO_MakeXMLPak", {}},
      {14, "KVCIO_ChangeIEName", {}},
  };
  for (const Published& p : published) {
    SCOPED_TRACE(p.name);
    const MethodEntry* m = FindMethodById(p.id);
    ASSERT_NE(m, nullptr) << "no method has the identifier " << p.id;
    EXPECT_STREQ(m->name, p.name);
    std::vector<std::string> args(m->arg_names.begin(), m->arg_names.begin() + m->arg_count);
    EXPECT_EQ(args, p.args);
  }
}

TEST(MethodTable, NamesAreFoundWithoutRegardToCase) {
  struct Case {
    const char* name;
    long id;  // 0: not found
  } cases[] = {
      {"KVIO_GetHttpString", 9},
      {"kvio_gethttpstring", 9},
      {"KVIO_GETHTTPSTRING", 9},
      {"aboutbox", -552},
      {"testfunc", 4},
      {"KVIO_GetHttpStrin", 0},
      {"KVIO_GetHttpString ", 0},
      {"", 0},
      {"Unknown", 0},
  };
  for (const Case& c : cases) {
    const MethodEntry* m = FindMethodByName(c.name);
    if (c.id == 0) {
      EXPECT_EQ(m, nullptr) << c.name;
    } else {
      ASSERT_NE(m, nullptr) << c.name;
      EXPECT_EQ(m->id, c.id) << c.name;
    }
  }
  EXPECT_EQ(FindMethodById(0), nullptr);
  EXPECT_EQ(FindMethodById(static_cast<long>(MethodTable().size())), nullptr);
}

TEST(MethodTable, ParameterNamesGiveTheirPositions) {
  const MethodEntry* m = FindMethodByName("KVSIO_PopupWarning");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(FindArgumentByName(*m, "lpCaption"), 0);
  EXPECT_EQ(FindArgumentByName(*m, "LPTEXT"), 1);
  EXPECT_EQ(FindArgumentByName(*m, "lpName"), -1);
  EXPECT_EQ(FindArgumentByName(*FindMethodByName("TestFunc"), "lpText"), -1);
}

class MethodTableCall : public test::ControlTest {
 protected:
  test::FakeControlHost host_;
};

TEST_F(MethodTableCall, ACallThroughTheTableReachesTheBody) {
  ctrl().set_host(&host_);

  MethodArg args[kMaxMethodArgs];
  args[0].number = 2;
  MethodResult r = FindMethodById(9)->body(ctrl(), args);
  EXPECT_EQ(r.text, ctrl().KVIO_GetHttpString(2));
  EXPECT_FALSE(r.null_text);

  FindMethodById(4)->body(ctrl(), args);
  FindMethodById(kDispidAboutBox)->body(ctrl(), args);
  EXPECT_EQ(host_.sizes().size(), 1u);
  EXPECT_EQ(host_.dialogs().size(), 1u);
}

}  // namespace
}  // namespace vx
