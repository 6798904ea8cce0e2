#include <cstdio>

#include "platform/posix/ports.h"

namespace vx::posix {

int UserInterface::message_box(WindowHandle, const char* text, const char* caption,
                               std::uint32_t style) {
  std::fprintf(stderr, "[message box %#x] %s: %s\n", style, caption ? caption : "",
               text ? text : "");
  return 0;
}

void UserInterface::debug_output(const char* text) { std::fputs(text ? text : "", stderr); }

}  // namespace vx::posix
