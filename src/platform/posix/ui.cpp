#include "platform/ui.h"

#include <cstdio>

namespace vx::posix {

// Debugger output goes to stderr; a message box is written there too and answers 0, as a
// message box that cannot be shown does.
class UserInterface final : public UserInterfacePort {
 public:
  int message_box(WindowHandle owner, const char* text, const char* caption,
                  std::uint32_t style) override;
  void debug_output(const char* text) override;
};

int UserInterface::message_box(WindowHandle, const char* text, const char* caption,
                               std::uint32_t style) {
  std::fprintf(stderr, "[message box %#x] %s: %s\n", style, caption ? caption : "",
               text ? text : "");
  return 0;
}

void UserInterface::debug_output(const char* text) { std::fputs(text ? text : "", stderr); }

}  // namespace vx::posix

namespace vx::native {

UserInterfacePort& ui() {
  static posix::UserInterface port;
  return port;
}

}  // namespace vx::native
