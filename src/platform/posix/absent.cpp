/*
 * Answers for the Windows-only ports on a POSIX system: opening a key, device, event, mapping or
 * window list fails with an empty handle or an error code, so callers follow their path for a
 * thing that is not there. The port classes keep no state, and their releasing calls do nothing.
 * The functions at the end hand out one static object per port, which native_platform() collects
 * into the process-wide table.
 */
#include "platform/browsers.h"
#include "platform/com.h"
#include "platform/device.h"
#include "platform/errors.h"
#include "platform/kernel.h"
#include "platform/registry.h"

namespace vx::posix {

class AbsentBrowsers final : public BrowserPort {
 public:
  // The caller's list is emptied before the error goes back, so a pointer used earlier does not
  // keep an old list.
  HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) override {
    if (windows) windows->reset();
    return hr::kClassNotRegistered;
  }
};

class NoCom final : public ComPort {
 public:
  // Zero is S_OK in COM: callers go on as if the apartment were set up, and their matching
  // uninitialize() has nothing to undo.
  std::int32_t initialize_apartment() override { return 0; }
  void uninitialize() override {}
};

class AbsentKernel final : public KernelPort {
 public:
  KernelHandle open_event(const char*) override { return 0; }
  KernelHandle open_mapping(const char*) override { return 0; }
  void* map_view(KernelHandle, std::size_t) override { return nullptr; }
  void unmap_view(void*) override {}
  bool set_event(KernelHandle) override { return false; }
  bool reset_event(KernelHandle) override { return false; }
  WaitResult wait(KernelHandle, std::uint32_t) override { return WaitResult::kFailed; }
  void close(KernelHandle) override {}
  long last_error() override;
};

class AbsentDevice final : public BootDevicePort {
 public:
  DeviceHandle open(const char*) override { return 0; }
  bool control(DeviceHandle, std::uint32_t, void*, std::uint32_t, std::uint32_t*) override {
    return false;
  }
  void close(DeviceHandle) override {}
};

class AbsentRegistry final : public RegistryPort {
 public:
  long open_machine_key(const char*, RegAccess, RegKeyHandle*) override;
  long query_value(RegKeyHandle, const char*, void*, std::uint32_t*) override;
  void close_key(RegKeyHandle) override {}
};

long AbsentRegistry::open_machine_key(const char*, RegAccess, RegKeyHandle*) {
  return err::kFileNotFound;
}

// No key is ever opened here, so whatever handle arrives is invalid; the buffer and its size stay
// untouched.
long AbsentRegistry::query_value(RegKeyHandle, const char*, void*, std::uint32_t*) {
  return err::kInvalidHandle;
}

// The calls above record nothing, so the code is the same whichever of them failed.
long AbsentKernel::last_error() { return err::kFileNotFound; }

}  // namespace vx::posix

namespace vx::native {

RegistryPort& registry() {
  static posix::AbsentRegistry port;
  return port;
}
BootDevicePort& device() {
  static posix::AbsentDevice port;
  return port;
}
KernelPort& kernel() {
  static posix::AbsentKernel port;
  return port;
}
ComPort& com() {
  static posix::NoCom port;
  return port;
}
BrowserPort& browsers() {
  static posix::AbsentBrowsers port;
  return port;
}

}  // namespace vx::native
