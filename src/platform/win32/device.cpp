/*
 * Opens a device by path, sends it control codes that only return data, and closes it, with 0
 * standing for a handle that could not be opened.
 */
#include "platform/device.h"

#include <windows.h>

namespace vx::win32 {

class BootDevice final : public BootDevicePort {
 public:
  DeviceHandle open(const char* path) override;
  bool control(DeviceHandle device, std::uint32_t code, void* out, std::uint32_t out_size,
               std::uint32_t* returned) override;
  void close(DeviceHandle device) override;
};

DeviceHandle BootDevice::open(const char* path) {
  // Sharing both ways lets the open succeed while others have the device open for reading or
  // writing.
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
  // Win32 reports failure here as -1, not null, so it is turned into 0.
  return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<DeviceHandle>(h);
}

bool BootDevice::control(DeviceHandle device, std::uint32_t code, void* out, std::uint32_t out_size,
                         std::uint32_t* returned) {
  // Starts at 0 so that `returned` gets a defined value even when the call fails.
  DWORD n = 0;
  BOOL ok = DeviceIoControl(reinterpret_cast<HANDLE>(device), code, nullptr, 0, out, out_size, &n,
                            nullptr);
  if (returned) *returned = n;
  return ok != FALSE;
}

void BootDevice::close(DeviceHandle device) { CloseHandle(reinterpret_cast<HANDLE>(device)); }

}  // namespace vx::win32

namespace vx::native {

BootDevicePort& device() {
  static win32::BootDevice port;
  return port;
}

}  // namespace vx::native
