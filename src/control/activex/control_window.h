// The control's window while it is in-place active: a child of the container's window that
// draws nothing.
#pragma once

#include <windows.h>

namespace vx::activex {

// Null when the window cannot be created.
HWND create_control_window(HWND parent, const RECT& position);
// The class is registered with the first window and unregistered when the module stops.
void unregister_control_window_class();

}  // namespace vx::activex
