/*
 * Sends printf-style text to the console: Out and Err share one helper, which flushes each text
 * and copies it to the active run log, and message boxes go through Err, so they are logged too.
 */
#include "admin/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "admin/run_log.h"

namespace vx::admin {

namespace {
// Writes to the stream and, during a run with --log, to the run's log.
void write(std::FILE* stream, const char* format, va_list args) {
  RunLog* log = ActiveRunLog();
  if (!log) {
    std::vfprintf(stream, format, args);
    std::fflush(stream);
    return;
  }
  // Measuring the text uses up args, so the pass that fills the string needs its own copy.
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  std::string text(size > 0 ? std::size_t(size) : 0, '\0');
  // For "abc" size is 3 and the limit 4: the terminating null lands on the string's own.
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  std::fputs(text.c_str(), stream);
  std::fflush(stream);
  log->Write(text.c_str());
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
  Err("%s: %s\n", caption ? caption : "", text ? text : "");
  return 1;  // IDOK
}

// Dropped: debug text reaches neither the console nor the log.
void ConsoleUserInterface::debug_output(const char*) {}

}  // namespace vx::admin
