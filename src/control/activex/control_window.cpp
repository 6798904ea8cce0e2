/*
 * Supplies the child window used during in-place activation. The window class is registered on
 * first need, and its procedure does only enough to keep Windows satisfied. `g_mutex` guards
 * `g_registered`, so simultaneous first creations register once, and unregistering clears the flag
 * so that a later creation registers again.
 */
#include "control/activex/control_window.h"

#include <mutex>

#include "control/activex/module.h"

namespace vx::activex {
namespace {

constexpr const wchar_t* kClassName = L"VantoraOcxCtrlWindow";

std::mutex g_mutex;
bool g_registered = false;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_ERASEBKGND:
      return 1;  // nothing to draw
    // BeginPaint and EndPaint validate the update region; without them Windows would keep sending
    // WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool register_class() {
  std::lock_guard<std::mutex> hold(g_mutex);
  if (g_registered) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = module_instance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kClassName;
  // A class that already exists counts as registered. Any other failure leaves the flag false, so
  // the next creation tries again.
  g_registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return g_registered;
}

}  // namespace

HWND create_control_window(HWND parent, const RECT& position) {
  if (!register_class()) return nullptr;
  return CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, position.left,
                         position.top, position.right - position.left,
                         position.bottom - position.top, parent, nullptr, module_instance(),
                         nullptr);
}

// Windows refuses to unregister a class that still has windows, so they must be destroyed first.
void unregister_control_window_class() {
  std::lock_guard<std::mutex> hold(g_mutex);
  if (!g_registered) return;
  UnregisterClassW(kClassName, module_instance());
  g_registered = false;
}

}  // namespace vx::activex
