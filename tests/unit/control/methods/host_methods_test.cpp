#include <gtest/gtest.h>

#include "doubles/fake_control_host.h"
#include "resources/resource.h"
#include "support/control_fixture.h"

namespace vx {
namespace {

class HostMethodsTest : public test::ControlTest {
 protected:
  test::FakeControlHost host_;
};

TEST_F(HostMethodsTest, TestFuncAsksTheHostFor640By480Pixels) {
  ctrl().set_host(&host_);
  ctrl().TestFunc();
  ASSERT_EQ(host_.sizes().size(), 1u);
  EXPECT_EQ(host_.sizes()[0], std::make_pair(640L, 480L));
}

TEST_F(HostMethodsTest, AboutBoxRunsDialog1Modally) {
  ctrl().set_host(&host_);
  ctrl().AboutBox();
  host_.set_dialog_result(false);  // a dialog that cannot be created shows nothing
  ctrl().AboutBox();
  EXPECT_EQ(host_.dialogs(), (std::vector<int>{IDD_ABOUTBOX_VANTORAOCX, IDD_ABOUTBOX_VANTORAOCX}));
  EXPECT_EQ(IDD_ABOUTBOX_VANTORAOCX, 1);
}

TEST_F(HostMethodsTest, WithoutAHostBothDoNothing) {
  ctrl().TestFunc();
  ctrl().AboutBox();
  ctrl().set_host(&host_);
  ctrl().set_host(nullptr);
  ctrl().TestFunc();
  EXPECT_TRUE(host_.sizes().empty());
  EXPECT_TRUE(host_.dialogs().empty());
}

}  // namespace
}  // namespace vx
