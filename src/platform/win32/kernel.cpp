/*
 * Opens named events and file mappings that already exist, maps views of them, and signals or
 * waits on the events. Nothing here creates an object, so opening fails until some process has
 * made it. Handles go back through close() and views through unmap_view(), separately.
 */
#include "platform/kernel.h"

#include <windows.h>

namespace vx::win32 {

class Kernel final : public KernelPort {
 public:
  KernelHandle open_event(const char* name) override;
  KernelHandle open_mapping(const char* name) override;
  void* map_view(KernelHandle mapping, std::size_t size) override;
  void unmap_view(void* view) override;
  bool set_event(KernelHandle event) override;
  bool reset_event(KernelHandle event) override;
  WaitResult wait(KernelHandle object, std::uint32_t milliseconds) override;
  void close(KernelHandle object) override;
  long last_error() override;
};

KernelHandle Kernel::open_event(const char* name) {
  // Null on failure, which becomes a handle of 0; FALSE keeps child processes from inheriting the
  // handle.
  return reinterpret_cast<KernelHandle>(OpenEventA(EVENT_ALL_ACCESS, FALSE, name));
}

KernelHandle Kernel::open_mapping(const char* name) {
  return reinterpret_cast<KernelHandle>(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name));
}

void* Kernel::map_view(KernelHandle mapping, std::size_t size) {
  // The view starts at offset 0, and a size of 0 maps the whole object. It stays usable after the
  // mapping's handle is closed.
  return MapViewOfFile(reinterpret_cast<HANDLE>(mapping), FILE_MAP_ALL_ACCESS, 0, 0, size);
}

void Kernel::unmap_view(void* view) { UnmapViewOfFile(view); }

bool Kernel::set_event(KernelHandle event) {
  return SetEvent(reinterpret_cast<HANDLE>(event)) != FALSE;
}

bool Kernel::reset_event(KernelHandle event) {
  return ResetEvent(reinterpret_cast<HANDLE>(event)) != FALSE;
}

WaitResult Kernel::wait(KernelHandle object, std::uint32_t milliseconds) {
  switch (WaitForSingleObject(reinterpret_cast<HANDLE>(object), milliseconds)) {
    case WAIT_OBJECT_0:
    // An abandoned mutex has still passed to the waiter, so it counts as signaled.
    case WAIT_ABANDONED:
      return WaitResult::kSignaled;
    case WAIT_TIMEOUT:
      return WaitResult::kTimedOut;
    default:
      return WaitResult::kFailed;
  }
}

void Kernel::close(KernelHandle object) { CloseHandle(reinterpret_cast<HANDLE>(object)); }

// Must be read on the thread that failed, before another Win32 call overwrites the code.
long Kernel::last_error() { return static_cast<long>(GetLastError()); }

}  // namespace vx::win32

namespace vx::native {

KernelPort& kernel() {
  static win32::Kernel port;
  return port;
}

}  // namespace vx::native
