/*
 * Binds the dialog's three items to window handles on initialisation and unbinds them when the
 * window goes, while a process-wide counter follows how many dialog objects exist.
 */
#include "control/list_ctrl_dlg.h"

#include <atomic>

#include "platform/platform.h"

namespace vx {
namespace {

// Atomic, so dialogs may be made and destroyed on different threads.
std::atomic<int> g_live{0};

}  // namespace

CListCtrlDlg::CListCtrlDlg(WindowHandle pParentWnd) : parent_window_(pParentWnd) { ++g_live; }

CListCtrlDlg::~CListCtrlDlg() { --g_live; }

int CListCtrlDlg::live_count() { return g_live.load(); }

void CListCtrlDlg::DoDataExchange(const ItemLookup& items) {
  for (DialogItem* item : {&upper_list_, &lower_list_, &associate_button_}) {
    // An empty lookup binds 0, which also clears handles from an earlier window.
    item->attach(items ? items(item->id()) : 0);
  }
}

bool CListCtrlDlg::OnInitDialog(const ItemLookup& items) {
  DoDataExchange(items);
  return true;
}

void CListCtrlDlg::OnBnClickedAssociate() { platform().ui->debug_output("测试关联程序成功!\n"); }

void CListCtrlDlg::OnSize(unsigned, int, int) {}

void CListCtrlDlg::OnDestroy() {
  associate_button_.detach();
  lower_list_.detach();
  upper_list_.detach();
}

}  // namespace vx
