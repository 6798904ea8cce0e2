#include "platform/processes.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace vx::win32 {

class Processes final : public ProcessPort {
 public:
  long create_process(const char* application, const char* command_line,
                      const char* work_dir) override;
  std::string error_text(long code) override;
};
namespace {

// Memory that FormatMessageA allocated for its text.
class LocalText {
 public:
  LocalText() = default;
  ~LocalText() {
    if (p_) LocalFree(p_);
  }
  LocalText(const LocalText&) = delete;
  LocalText& operator=(const LocalText&) = delete;
  char** put() { return &p_; }
  const char* get() const { return p_; }

 private:
  char* p_ = nullptr;
};

}  // namespace

long Processes::create_process(const char* application, const char* command_line,
                               const char* work_dir) {
  // CreateProcessA may write into the command line: it gets a copy of its own.
  std::string line = command_line ? command_line : "";
  std::vector<char> writable(line.begin(), line.end());
  writable.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  if (!CreateProcessA(application, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, work_dir,
                      &startup, &created))
    return static_cast<long>(GetLastError());
  // The program runs on by itself; its handles go at once.
  Handle process(created.hProcess);
  Handle thread(created.hThread);
  return 0;
}

std::string Processes::error_text(long code) {
  LocalText text;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<LPSTR>(text.put()), 0, nullptr);
  if (!n || !text.get()) return {};
  return std::string(text.get(), n);
}

}  // namespace vx::win32

namespace vx::native {

ProcessPort& processes() {
  static win32::Processes port;
  return port;
}

}  // namespace vx::native
