#include <gtest/gtest.h>

#include <string>

#include "channel/channel_requests.h"
#include "channel/manager_channel.h"
#include "control/VantoraOcxCtrl.h"
#include "control/module_lifetime.h"
#include "control/module_state.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_com.h"
#include "doubles/fake_kernel.h"
#include "platform/platform.h"

namespace vx {
namespace {

using test::FakeKernel;
using test::SeenRequest;

// A server manager that answers every request; the module loaded a while ago.
class PopupWarningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ChannelVariant* v : {&kServerChannel, &kClientChannel}) {
      kernel_.start_manager(v->mapping, v->request_event, v->answer_event, [](const SeenRequest&) {
        return FakeKernel::Answer{1, true};
      });
    }
    clock_.set(20000);
    ResetLastCallTick();
    clock_.advance(1000);
  }
  void TearDown() override { clock_.advance(5000); }

  test::FakeClock clock_;
  FakeKernel kernel_{&clock_};
  test::FakeCom com_;
  ScopedPlatform ports_{Platform{.kernel = &kernel_, .clock = &clock_, .com = &com_}};
  CVantoraOcxCtrl ctrl_;
};

TEST_F(PopupWarningTest, SendsServerCommand21WithCaptionAsParameterAndTheText) {
  // 淺 ends in the byte of a backslash: the text must arrive byte for byte.
  ctrl_.KVSIO_PopupWarning("警告", "服务器磁盘空间不足\\淺");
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
    ctrl_.KVSIO_PopupWarning("one", "first");
    clock_.advance(c.gap);
    ctrl_.KVSIO_PopupWarning("two", "second");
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
  ctrl_.KVSIO_PopupWarning("caption", "text");
  auto seen = kernel_.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].command, 2);
}

TEST_F(PopupWarningTest, AWarningSoonAfterTheModuleStartsIsDropped) {
  StartModule();  // at the first class object request
  clock_.advance(499);
  ctrl_.KVSIO_PopupWarning("caption", "text");
  EXPECT_TRUE(kernel_.requests().empty());
  clock_.advance(1);
  ctrl_.KVSIO_PopupWarning("caption", "text");
  EXPECT_EQ(kernel_.requests().size(), 1u);
}

TEST_F(PopupWarningTest, WithoutAManagerTheWarningFailsSilently) {
  kernel_.stop_manager(kServerChannel.mapping);
  ctrl_.KVSIO_PopupWarning("caption", "text");
  EXPECT_TRUE(kernel_.requests().empty());
  // The failed request still counted for the debounce.
  kernel_.start_manager(kServerChannel.mapping, kServerChannel.request_event,
                        kServerChannel.answer_event, [](const SeenRequest&) {
                          return FakeKernel::Answer{1, true};
                        });
  clock_.advance(100);
  ctrl_.KVSIO_PopupWarning("caption", "text");
  EXPECT_TRUE(kernel_.requests().empty());
}

}  // namespace
}  // namespace vx
