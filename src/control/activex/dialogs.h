// Dialogs of the module's templates: the modal ones (the about box) and the window of the
// program association dialog.
#pragma once

#include <windows.h>

namespace vx {
class CListCtrlDlg;
}

namespace vx::activex {

// Creates the dialog of the template, runs it modally until OK or Cancel, destroys it; false
// when it could not be created.
bool run_module_dialog(int template_id, HWND owner);

// A window made from template 201 whose messages go to `dialog`'s handlers; null when it
// cannot be created. The caller destroys it.
HWND create_association_dialog(CListCtrlDlg& dialog, HWND parent);

}  // namespace vx::activex
