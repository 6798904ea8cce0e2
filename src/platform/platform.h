// The process-wide platform object: one pointer per port. The module installs the real
// ports of its target; a test installs doubles for the ports it scripts.
#pragma once

namespace vx {

class RegistryPort;
class BootDevicePort;
class KernelPort;
class ClockPort;
class UserInterfacePort;
class ThreadPort;
class ComPort;
class FilePort;
class ModulePort;

struct Platform {
  RegistryPort* registry = nullptr;
  BootDevicePort* device = nullptr;
  KernelPort* kernel = nullptr;
  ClockPort* clock = nullptr;
  UserInterfacePort* ui = nullptr;
  ThreadPort* threads = nullptr;
  ComPort* com = nullptr;
  FilePort* files = nullptr;
  ModulePort* modules = nullptr;
};

// The ports in force. Until something is installed these are the target's real ports.
const Platform& platform();

// Replaces the ports in force; a null member keeps the target's real port for it.
void install_platform(const Platform& ports);

// The real ports of this target (Win32 in the product, POSIX natively).
const Platform& native_platform();

// Installs ports for a scope and puts the previous ones back at its end.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(const Platform& ports);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform previous_;
};

}  // namespace vx
