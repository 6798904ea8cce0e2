#include "control/list_ctrl_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/control_fixture.h"

namespace vx {
namespace {

using ListCtrlDlgTest = test::ControlTest;

TEST_F(ListCtrlDlgTest, EachControlHoldsOneDialogWithoutAWindow) {
  int before = CListCtrlDlg::live_count();
  auto ctrl = std::make_unique<CVantoraOcxCtrl>();
  EXPECT_EQ(CListCtrlDlg::live_count(), before + 1);
  const CListCtrlDlg& dlg = ctrl->association_dialog();
  EXPECT_EQ(dlg.parent(), 0u);
  for (const DialogItem* item : {&dlg.upper_list(), &dlg.lower_list(), &dlg.associate_button()}) {
    EXPECT_EQ(item->window(), 0u) << item->id();
  }
  release(ctrl);
  EXPECT_EQ(CListCtrlDlg::live_count(), before);
  EXPECT_TRUE(ui_.debug_lines().empty());
}

TEST_F(ListCtrlDlgTest, DataExchangeBindsItems203205And202InThisOrder) {
  CListCtrlDlg dlg;
  std::vector<int> asked;
  bool focus_left_to_system = dlg.OnInitDialog([&](int item) {
    asked.push_back(item);
    return static_cast<WindowHandle>(0x1000 + item);
  });
  EXPECT_TRUE(focus_left_to_system);
  EXPECT_EQ(asked, (std::vector<int>{203, 205, 202}));
  EXPECT_EQ(dlg.upper_list().window(), 0x1000u + 203);
  EXPECT_EQ(dlg.lower_list().window(), 0x1000u + 205);
  EXPECT_EQ(dlg.associate_button().window(), 0x1000u + 202);
  dlg.OnDestroy();
  EXPECT_EQ(dlg.upper_list().window(), 0u);
  EXPECT_EQ(dlg.associate_button().window(), 0u);
}

TEST_F(ListCtrlDlgTest, TheButtonWritesOneDebugLineAndChangesNothing) {
  CListCtrlDlg dlg;
  dlg.OnInitDialog([](int item) { return static_cast<WindowHandle>(item); });
  dlg.OnBnClickedAssociate();
  dlg.OnSize(0, 100, 100);
  EXPECT_EQ(ui_.debug_lines(), (std::vector<std::string>{"测试关联程序成功!\n"}));
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(dlg.upper_list().window(), 203u);
  EXPECT_EQ(dlg.lower_list().window(), 205u);
}

}  // namespace
}  // namespace vx
