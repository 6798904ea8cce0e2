// Linux has no boot device: it cannot be opened.
#include "platform/device.h"

#include <cstdint>

namespace vx::posix {

class AbsentDevice final : public BootDevicePort {
 public:
  DeviceHandle open(const char*) override { return 0; }
  bool control(DeviceHandle, std::uint32_t, void*, std::uint32_t, std::uint32_t*) override {
    return false;
  }
  void close(DeviceHandle) override {}
};

}  // namespace vx::posix

namespace vx::native {

BootDevicePort& device() {
  static posix::AbsentDevice port;
  return port;
}

}  // namespace vx::native
