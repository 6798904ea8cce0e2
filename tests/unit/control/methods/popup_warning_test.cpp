#include <gtest/gtest.h>

#include <string>

#include "channel/channel_requests.h"
#include "channel/manager_channel.h"
#include "control/companions.h"
#include "module_state/module_state.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

using test::FakeKernel;
using test::SeenRequest;

// A server manager that answers every request; the module loaded a while ago.
class PopupWarningTest : public test::ControlTest {
 protected:
  void SetUp() override {
    start_managers(1);
    module_loaded_a_second_ago();
  }
};

TEST_F(PopupWarningTest, SendsServerCommand21WithCaptionAsParameterAndTheText) {
  // 淺 ends in the byte of a backslash: the text must arrive byte for byte.
  ctrl().KVSIO_PopupWarning("警告", "服务器磁盘空间不足\\淺");
  auto seen = kernel_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command, 21);
  EXPECT_EQ(seen[0].param, "警告");
  EXPECT_EQ(seen[0].text, "服务器磁盘空间不足\\淺");
}

TEST_F(PopupWarningTest, ASecondWarningWithin500msIsDropped) {
  struct Case {
    std::uint32_t gap;
    std::size_t sent;
  } cases[] = {{100, 1}, {499, 1}, {500, 2}};
  for (const Case& c : cases) {
    std::size_t before = kernel_.requests().size();
    ctrl().KVSIO_PopupWarning("one", "first");
    clock_.advance(c.gap);
    ctrl().KVSIO_PopupWarning("two", "second");
    auto seen = kernel_.requests();
    ASSERT_EQ(seen.size() - before, c.sent) << c.gap;
    EXPECT_EQ(seen[before].text, "first");
    clock_.advance(1000);
  }
}

TEST_F(PopupWarningTest, AWarningRightAfterAClientClickIsDropped) {
  bool sent = false;
  DebouncedClientRequest(2, nullptr, "RPG", &sent);
  ASSERT_TRUE(sent);
  clock_.advance(300);
  ctrl().KVSIO_PopupWarning("caption", "text");
  auto seen = kernel_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command, 2);
}

TEST_F(PopupWarningTest, AWarningSoonAfterTheModuleStartsIsDropped) {
  StartModule();  // at the first class object request
  clock_.advance(499);
  ctrl().KVSIO_PopupWarning("caption", "text");
  EXPECT_TRUE(kernel_.requests().empty());
  clock_.advance(1);
  ctrl().KVSIO_PopupWarning("caption", "text");
  EXPECT_EQ(kernel_.requests().size(), 1u);
}

TEST_F(PopupWarningTest, WithoutAManagerTheWarningFailsSilently) {
  kernel_.stop_manager(kServerChannel.mapping);
  ctrl().KVSIO_PopupWarning("caption", "text");
  EXPECT_TRUE(kernel_.requests().empty());
  // The failed request still counted for the debounce.
  kernel_.start_manager(kServerChannel.mapping, kServerChannel.request_event,
                        kServerChannel.answer_event, [](const SeenRequest&) {
                          return FakeKernel::Answer{1, true};
                        });
  clock_.advance(100);
  ctrl().KVSIO_PopupWarning("caption", "text");
  EXPECT_TRUE(kernel_.requests().empty());
}

}  // namespace
}  // namespace vx
