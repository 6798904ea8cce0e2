#include "platform/device.h"

#include <windows.h>

#include "platform/win32/ports.h"

namespace vx::win32 {

DeviceHandle BootDevice::open(const char* path) {
  HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING, nullptr);
  return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<DeviceHandle>(h);
}

bool BootDevice::control(DeviceHandle device, std::uint32_t code, void* out,
                         std::uint32_t out_size, std::uint32_t* returned) {
  DWORD n = 0;
  BOOL ok = DeviceIoControl(reinterpret_cast<HANDLE>(device), code, nullptr, 0, out, out_size, &n,
                            nullptr);
  if (returned) *returned = n;
  return ok != FALSE;
}

void BootDevice::close(DeviceHandle device) { CloseHandle(reinterpret_cast<HANDLE>(device)); }

}  // namespace vx::win32
