/*
 * Shows message boxes and writes debugger text through the ANSI Windows calls, behind one shared
 * object that ui() returns.
 */
#include "platform/ui.h"

#include <windows.h>

namespace vx::win32 {

class UserInterface final : public UserInterfacePort {
 public:
  int message_box(WindowHandle owner, const char* text, const char* caption,
                  std::uint32_t style) override;
  void debug_output(const char* text) override;
};

int UserInterface::message_box(WindowHandle owner, const char* text, const char* caption,
                               std::uint32_t style) {
  // Blocks until the user answers, while messages for the thread's other windows are still
  // dispatched; 0 means the box failed.
  return MessageBoxA(reinterpret_cast<HWND>(owner), text, caption, style);
}

void UserInterface::debug_output(const char* text) { OutputDebugStringA(text); }

}  // namespace vx::win32

namespace vx::native {

UserInterfacePort& ui() {
  static win32::UserInterface port;
  return port;
}

}  // namespace vx::native
