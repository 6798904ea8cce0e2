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

  WindowHandle parent() const { return m_pParentWnd; }
  const DialogItem& upper_list() const { return m_listUpper; }
  const DialogItem& lower_list() const { return m_listLower; }
  const DialogItem& associate_button() const { return m_btnAssociate; }

  // Instances in existence in the process (diagnostics and tests).
  static int live_count();

 private:
  WindowHandle m_pParentWnd;
  DialogItem m_listUpper{IDC_LIST_UPPER};
  DialogItem m_listLower{IDC_LIST_LOWER};
  DialogItem m_btnAssociate{IDC_ASSOCIATE};
};

}  // namespace vx
