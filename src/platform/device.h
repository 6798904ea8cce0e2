// The boot device's control request.
#pragma once

#include <cstdint>

namespace vx {

using DeviceHandle = std::uintptr_t;

class BootDevicePort {
 public:
  virtual ~BootDevicePort() = default;
  // Opens a device for reading and writing, sharing both, as an existing object, unbuffered.
  // 0 when it cannot be opened.
  virtual DeviceHandle open(const char* path) = 0;
  // Sends one control request with no input; false when the request fails.
  virtual bool control(DeviceHandle device, std::uint32_t code, void* out, std::uint32_t out_size,
                       std::uint32_t* returned) = 0;
  virtual void close(DeviceHandle device) = 0;
};

}  // namespace vx
