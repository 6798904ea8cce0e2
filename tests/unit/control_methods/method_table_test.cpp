#include "control/method_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "doubles/fake_control_host.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

// The script interface the menu's pages are written against.
struct Expected {
  long id;
  const char* name;
  ResultType result;
  std::vector<ArgType> args;
  std::vector<std::string> arg_names;
};

const Expected kInterface[] = {
    {-552, "AboutBox", ResultType::kNone, {}, {}},
    {1, "KVCIO_LeftViewClick", ResultType::kLong, {ArgType::kString}, {"lpItemName"}},
    {2, "KVCIO_TopPaneClick", ResultType::kString, {ArgType::kString}, {"lpLableName"}},
    {3,
     "KVCIO_ListItemClick",
     ResultType::kNone,
     {ArgType::kString, ArgType::kLong},
     {"lpGameName", "lType"}},
    {4, "TestFunc", ResultType::kNone, {}, {}},
    {5,
     "KVSIO_LeftViewClick",
     ResultType::kLong,
     {ArgType::kString, ArgType::kString},
     {"lpOpreations", "lpName"}},
    {6, "KVSIO_TopPaneClick", ResultType::kString, {ArgType::kString}, {"lpName"}},
    {7,
     "KVSIO_ListItemClick",
     ResultType::kNone,
     {ArgType::kString, ArgType::kBool},
     {"lpName", "bDefault"}},
    {8, "KVIO_ISServerOrClient", ResultType::kString, {ArgType::kString}, {"lpSrvClntName"}},
    {9, "KVIO_GetHttpString", ResultType::kString, {ArgType::kLong}, {"dwType"}},
    {10, "KVCIO_EscF11KeyDown", ResultType::kLong, {}, {}},
    {11,
     "KVSIO_PopupWarning",
     ResultType::kNone,
     {ArgType::kString, ArgType::kString},
     {"lpCaption", "lpText"}},
    {12, "KVCIO_GameSortClick", ResultType::kString, {ArgType::kString}, {"lpGameStr"}},
    {13, "KVSIO_MakeXMLPak", ResultType::kBool, {}, {}},
    {14, "KVCIO_ChangeIEName", ResultType::kNone, {}, {}},
};

TEST(MethodTable, HoldsTheFifteenMethodsWithTheirIdsAndTypes) {
  ASSERT_EQ(MethodTable().size(), std::size(kInterface));
  for (const Expected& e : kInterface) {
    const MethodEntry* m = FindMethodById(e.id);
    ASSERT_NE(m, nullptr) << e.name;
    EXPECT_STREQ(m->name, e.name);
    EXPECT_EQ(m->result, e.result) << e.name;
    ASSERT_EQ(m->arg_count, static_cast<int>(e.args.size())) << e.name;
    for (int i = 0; i < m->arg_count; ++i) {
      EXPECT_EQ(m->args[i], e.args[i]) << e.name << " argument " << i;
      EXPECT_EQ(m->arg_names[i], e.arg_names[i]) << e.name << " argument " << i;
    }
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
  EXPECT_EQ(FindMethodById(15), nullptr);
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
