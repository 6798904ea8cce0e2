// The program association dialog: two list views and a button on a child dialog (template
// 201). The control holds one, constructed without a parent window; nothing in the system
// creates its window. Should a window be created from it (the ActiveX layer can), the window's
// messages come to the handlers below.
#pragma once

#include <functional>

#include "platform/ui.h"
#include "resources/resource.h"

namespace vx {

// A control of a dialog, bound by data exchange to the item of the window with its id.
class DialogItem {
 public:
  explicit DialogItem(int id) : id_(id) {}
  int id() const { return id_; }
  WindowHandle window() const { return window_; }
  void attach(WindowHandle window) { window_ = window; }
  void detach() { window_ = 0; }

 private:
  int id_;
  WindowHandle window_ = 0;
};

class CListCtrlDlg {
 public:
  static constexpr int IDD = IDD_LISTCTRL_DLG;
  // The window of the item with this id in the dialog window; 0 when there is none.
  using ItemLookup = std::function<WindowHandle(int item)>;

  explicit CListCtrlDlg(WindowHandle pParentWnd = 0);
  ~CListCtrlDlg();
  CListCtrlDlg(const CListCtrlDlg&) = delete;
  CListCtrlDlg& operator=(const CListCtrlDlg&) = delete;

  // Data exchange: binds the upper list, the lower list and the button to items 203, 205 and
  // 202, in this order.
  void DoDataExchange(const ItemLookup& items);
  // Dialog initialisation: the base's (data exchange into the members), then true, so focus
  // is left to the system.
  bool OnInitDialog(const ItemLookup& items);
  // Button 202: a line on the debugger output and nothing else.
  void OnBnClickedAssociate();
  // Size change: default processing only.
  void OnSize(unsigned type, int cx, int cy);
  // The window is gone: the members are no longer bound.
  void OnDestroy();

  WindowHandle parent() const { return parent_window_; }
  const DialogItem& upper_list() const { return upper_list_; }
  const DialogItem& lower_list() const { return lower_list_; }
  const DialogItem& associate_button() const { return associate_button_; }

  // Instances in existence in the process (diagnostics and tests).
  static int live_count();

 private:
  WindowHandle parent_window_;
  DialogItem upper_list_{IDC_LIST_UPPER};
  DialogItem lower_list_{IDC_LIST_LOWER};
  DialogItem associate_button_{IDC_ASSOCIATE};
};

}  // namespace vx
