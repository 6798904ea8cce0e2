// Console output of VantoraAdmin: the texts are GBK (the menu's language), written as they are.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui.h"

namespace vx::admin {

// printf-style output to standard output, flushed at once (a scheduled task's log, a progress
// line that must show before the next program is done).
void Out(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same to standard error.
void Err(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style text of a report line, cut at 1,023 bytes.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The control's message boxes as console lines: a console program run as a scheduled task has
// nobody to press OK. Each message goes to standard error as "caption: text" and counts as OK.
class ConsoleUserInterface : public UserInterfacePort {
 public:
  int message_box(WindowHandle owner, const char* text, const char* caption,
                  std::uint32_t style) override;
  void debug_output(const char* text) override;
};

}  // namespace vx::admin
