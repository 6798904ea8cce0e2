#include <gtest/gtest.h>

#include <memory>

#include "control/VantoraOcxCtrl.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_com.h"
#include "doubles/fake_control_host.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace vx {
namespace {

class HostMethodsTest : public ::testing::Test {
 protected:
  void TearDown() override { clock_.advance(5000); }
  test::FakeClock clock_;
  test::FakeCom com_;
  ScopedPlatform ports_{Platform{.clock = &clock_, .com = &com_}};
  CVantoraOcxCtrl ctrl_;
  test::FakeControlHost host_;
};

TEST_F(HostMethodsTest, TestFuncAsksTheHostFor640By480Pixels) {
  ctrl_.set_host(&host_);
  ctrl_.TestFunc();
  ASSERT_EQ(host_.sizes().size(), 1u);
  EXPECT_EQ(host_.sizes()[0], std::make_pair(640L, 480L));
}

TEST_F(HostMethodsTest, AboutBoxRunsDialog1Modally) {
  ctrl_.set_host(&host_);
  ctrl_.AboutBox();
  host_.set_dialog_result(false);  // a dialog that cannot be created shows nothing
  ctrl_.AboutBox();
  EXPECT_EQ(host_.dialogs(), (std::vector<int>{IDD_ABOUTBOX_VANTORAOCX, IDD_ABOUTBOX_VANTORAOCX}));
  EXPECT_EQ(IDD_ABOUTBOX_VANTORAOCX, 1);
}

TEST_F(HostMethodsTest, WithoutAHostBothDoNothing) {
  ctrl_.TestFunc();
  ctrl_.AboutBox();
  ctrl_.set_host(&host_);
  ctrl_.set_host(nullptr);
  ctrl_.TestFunc();
  EXPECT_TRUE(host_.sizes().empty());
  EXPECT_TRUE(host_.dialogs().empty());
}

}  // namespace
}  // namespace vx
