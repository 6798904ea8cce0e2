// The left-view and list-item methods: their requests, the debounce in front of them and the
// pending game name they clear.
#include <gtest/gtest.h>

#include <string>

#include "channel/manager_channel.h"
#include "control/VantoraOcxCtrl.h"
#include "control/method_table.h"
#include "control/module_state.h"
#include "platform/errors.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

// Both managers answer every request with 7; the module loaded a while ago.
class MenuClicksTest : public test::ControlTest {
 protected:
  void SetUp() override {
    start_managers(7);
    module_loaded_a_second_ago();
  }

  MethodResult call(long id, const std::string& a, const std::string& b = {}, long n = 0,
                    bool flag = false) {
    MethodArg args[2];
    args[0].text = a;
    args[1].text = b;
    args[1].number = n;
    args[1].flag = flag;
    return FindMethodById(id)->body(ctrl(), args);
  }
};

TEST_F(MenuClicksTest, EachMethodSendsItsCommandAndClearsThePendingGameName) {
  struct Case {
    const char* name;
    long id;
    std::string a, b;
    bool flag;
    short command;
    std::string param, text;
    long result;
  } cases[] = {
      {"client view", 1, "角色扮演", "", false, 2, "", "角色扮演", 0},
      {"server view", 5, "删除", "RPG\\淺", false, 18, "删除", "RPG\\淺", 7},
      {"server default item", 7, "传奇", "", true, 20, "关联程序", "传奇", 0},
      {"server other item", 7, "记事本", "", false, 20, "", "记事本", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreLastGameName("魔兽世界");
    std::size_t before = kernel_.requests().size();
    MethodResult r = call(c.id, c.a, c.b, 0, c.flag);
    EXPECT_EQ(r.number, c.result);
    EXPECT_TRUE(LoadLastGameName().empty());
    auto seen = kernel_.requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().command, c.command);
    EXPECT_EQ(seen.back().param, c.param);
    EXPECT_EQ(seen.back().text, c.text);
    clock_.advance(500);
  }
}

TEST_F(MenuClicksTest, ADroppedClickSendsNothingAnswersZeroAndStillClearsTheName) {
  ctrl().KVSIO_ListItemClick("first", false);
  clock_.advance(499);
  StoreLastGameName("pending");
  EXPECT_EQ(ctrl().KVCIO_LeftViewClick("view"), 0);
  EXPECT_TRUE(LoadLastGameName().empty());
  StoreLastGameName("pending");
  EXPECT_EQ(ctrl().KVSIO_LeftViewClick("op", "view"), 0);
  EXPECT_TRUE(LoadLastGameName().empty());
  ASSERT_EQ(kernel_.requests().size(), 1u);
  EXPECT_EQ(kernel_.requests()[0].text, "first");
  // 500 ms after the one that went, the next goes and its answer comes back.
  clock_.advance(1);
  EXPECT_EQ(ctrl().KVSIO_LeftViewClick("op", "view"), 7);
  EXPECT_EQ(kernel_.requests().size(), 2u);
}

TEST_F(MenuClicksTest, TheServerViewClickAnswersWhatTheChannelGives) {
  kernel_.stop_manager(kServerChannel.mapping);
  // No manager: the failure value of the channel, the system's error of the open.
  EXPECT_EQ(ctrl().KVSIO_LeftViewClick("op", "view"), err::kFileNotFound);
  EXPECT_TRUE(kernel_.requests().empty());
}

}  // namespace
}  // namespace vx
