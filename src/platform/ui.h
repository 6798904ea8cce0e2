// The user interface the control reaches: modal message boxes and debugger output.
#pragma once

#include <cstdint>

namespace vx {

using WindowHandle = std::uintptr_t;  // 0: no owner window

// Message box styles, with the platform's values.
namespace mb {
constexpr std::uint32_t kOk = 0x0;
constexpr std::uint32_t kIconError = 0x10;
constexpr std::uint32_t kIconWarning = 0x30;
constexpr std::uint32_t kIconInformation = 0x40;
}  // namespace mb

class UserInterfacePort {
 public:
  virtual ~UserInterfacePort() = default;
  // Shows a modal message box; the button pressed, or 0 when none could be shown.
  virtual int message_box(WindowHandle owner, const char* text, const char* caption,
                          std::uint32_t style) = 0;
  virtual void debug_output(const char* text) = 0;
};

}  // namespace vx
