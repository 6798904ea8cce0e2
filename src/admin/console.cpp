/*
 * Formats printf-style text for the two output streams or into a string, and routes message boxes
 * to standard error. Out and Err share one writer, which takes a va_list because variadic
 * arguments can't be passed on directly.
 */
#include "admin/console.h"

#include <cstdarg>
#include <cstdio>

namespace vx::admin {

namespace {
void write(std::FILE* stream, const char* format, va_list args) {
  std::vfprintf(stream, format, args);
  std::fflush(stream);
}
}  // namespace

void Out(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(stdout, format, args);
  va_end(args);
}

void Err(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write(stderr, format, args);
  va_end(args);
}

std::string format(const char* pattern, ...) {
  char text[1024];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

int ConsoleUserInterface::message_box(WindowHandle, const char* text, const char* caption,
                                      std::uint32_t) {
  // A null caption or text prints as empty, since %s needs a valid pointer.
  Err("%s: %s\n", caption ? caption : "", text ? text : "");
  return 1;  // IDOK
}

void ConsoleUserInterface::debug_output(const char*) {}

}  // namespace vx::admin
