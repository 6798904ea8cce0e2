// The process-wide platform object: one pointer per port. The module installs the real
// ports of its target; a test installs doubles for the ports it scripts.
#pragma once

namespace vx {

// Every port, once: its interface and its member in Platform. A port is added here and
// nowhere else in this header; each target then defines its real port in the native
// namespace below, and a target that leaves one out does not link.
#define VX_PORTS(X)               \
  X(RegistryPort, registry)       \
  X(BootDevicePort, device)       \
  X(KernelPort, kernel)           \
  X(ClockPort, clock)             \
  X(UserInterfacePort, ui)        \
  X(ThreadPort, threads)          \
  X(ComPort, com)                 \
  X(FilePort, files)              \
  X(ModulePort, modules)          \
  X(UdpPort, udp)                 \
  X(ProcessPort, processes)       \
  X(ResourcePort, resources)      \
  X(ShellPort, shell)             \
  X(OutputFilePort, output_files) \
  X(BrowserPort, browsers)

#define VX_DECLARE_PORT(Type, member) class Type;
VX_PORTS(VX_DECLARE_PORT)
#undef VX_DECLARE_PORT

struct Platform {
#define VX_PORT_MEMBER(Type, member) Type* member = nullptr;
  VX_PORTS(VX_PORT_MEMBER)
#undef VX_PORT_MEMBER
};

// The real ports of the target, one function per port, each defined beside its port's
// implementation (platform/win32/*.cpp, platform/posix/*.cpp). Each lives as long as the process.
namespace native {
#define VX_NATIVE_PORT(Type, member) Type& member();
VX_PORTS(VX_NATIVE_PORT)
#undef VX_NATIVE_PORT
}  // namespace native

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
