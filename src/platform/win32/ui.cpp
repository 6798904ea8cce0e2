#include "platform/ui.h"

#include <windows.h>

#include "platform/win32/ports.h"

namespace vx::win32 {

int UserInterface::message_box(WindowHandle owner, const char* text, const char* caption,
                               std::uint32_t style) {
  return MessageBoxA(reinterpret_cast<HWND>(owner), text, caption, style);
}

void UserInterface::debug_output(const char* text) { OutputDebugStringA(text); }

}  // namespace vx::win32
