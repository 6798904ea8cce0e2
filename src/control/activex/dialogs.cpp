/*
 * Runs the module's dialog templates in two ways. A modal dialog needs no object and ends itself
 * on OK or Cancel. The association dialog is modeless: its CListCtrlDlg pointer travels as the
 * creation parameter to WM_INITDIALOG, is kept in the window's DWLP_USER slot, and receives the
 * later messages until WM_DESTROY. The window does not own that object, which must therefore
 * outlive it.
 */
#include "control/activex/dialogs.h"

#include <commctrl.h>

#include "control/activex/module.h"
#include "control/list_ctrl_dlg.h"
#include "platform/win32/late_bound.h"

namespace vx::activex {
namespace {

// comctl32 is loaded when the first association dialog opens, not with the module.
const win32::LateBound<decltype(&InitCommonControlsEx)> kInitCommonControls(L"comctl32.dll",
                                                                            "InitCommonControlsEx");

INT_PTR CALLBACK modal_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // Esc and the close box also arrive as IDCANCEL. The button's identifier becomes the
      // dialog's result.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK association_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages can arrive before WM_INITDIALOG has stored the pointer, when the slot still reads
  // zero; hence the null checks below.
  auto* dialog = reinterpret_cast<CListCtrlDlg*>(GetWindowLongPtrW(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      dialog = reinterpret_cast<CListCtrlDlg*>(lparam);
      SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
      return dialog->OnInitDialog(
          [window](int item) { return reinterpret_cast<WindowHandle>(GetDlgItem(window, item)); });
    }
    case WM_COMMAND:
      if (dialog && LOWORD(wparam) == IDC_ASSOCIATE && HIWORD(wparam) == BN_CLICKED) {
        dialog->OnBnClickedAssociate();
        return TRUE;
      }
      return FALSE;
    case WM_SIZE:
      if (dialog) dialog->OnSize(static_cast<unsigned>(wparam), LOWORD(lparam), HIWORD(lparam));
      return FALSE;
    case WM_DESTROY:
      if (dialog) dialog->OnDestroy();
      // Messages still follow WM_DESTROY, and clearing the slot keeps them from reaching the
      // dialog object.
      SetWindowLongPtrW(window, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool run_module_dialog(int template_id, HWND owner) {
  INT_PTR r =
      DialogBoxParamW(module_instance(), MAKEINTRESOURCEW(template_id), owner, modal_proc, 0);
  // DialogBoxParamW gives -1 for a failure and 0 for an invalid owner. IDOK (1) and IDCANCEL (2)
  // both count as having run.
  return r != -1 && r != 0;
}

HWND create_association_dialog(CListCtrlDlg& dialog, HWND parent) {
  // The list-view class must be registered before the template is instantiated, since the
  // template's controls are created along with the dialog.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  // Without comctl32 the dialog's list cannot be made, and so the dialog is not either.
  const auto init = kInitCommonControls.get();
  if (init) init(&controls);
  return CreateDialogParamW(module_instance(), MAKEINTRESOURCEW(CListCtrlDlg::IDD), parent,
                            association_proc, reinterpret_cast<LPARAM>(&dialog));
}

}  // namespace vx::activex
