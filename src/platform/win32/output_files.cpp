// The Win32 implementation of the output-file port: a file created afresh, written and closed.
#include "platform/output_files.h"

#include <windows.h>

#include <cstddef>

namespace vx::win32 {

class OutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override;
  long write(OutputFileHandle file, const void* data, std::size_t size) override;
  bool close(OutputFileHandle file) override;
};

OutputFileHandle OutputFiles::create(const char* path) {
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<OutputFileHandle>(h);
}

long OutputFiles::write(OutputFileHandle file, const void* data, std::size_t size) {
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(file), data, static_cast<DWORD>(size), &written, nullptr))
    return -1;
  return static_cast<long>(written);
}

bool OutputFiles::close(OutputFileHandle file) {
  return CloseHandle(reinterpret_cast<HANDLE>(file)) != 0;
}

}  // namespace vx::win32

namespace vx::native {

OutputFilePort& output_files() {
  static win32::OutputFiles port;
  return port;
}

}  // namespace vx::native
