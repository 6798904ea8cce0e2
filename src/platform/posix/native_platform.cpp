#include "platform/platform.h"
#include "platform/posix/browsers_port.h"
#include "platform/posix/ports.h"
#include "platform/posix/process_port.h"
#include "platform/posix/shell_ports.h"
#include "platform/posix/udp_port.h"

// The real ports of the native build; each holds no state of its own beyond what it needs and
// lives as long as the process.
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
ClockPort& clock() {
  static posix::Clock port;
  return port;
}
UserInterfacePort& ui() {
  static posix::UserInterface port;
  return port;
}
ThreadPort& threads() {
  static posix::Threads port;
  return port;
}
ComPort& com() {
  static posix::NoCom port;
  return port;
}
FilePort& files() { return posix::files(); }
ModulePort& modules() {
  static posix::Modules port;
  return port;
}
UdpPort& udp() {
  static posix::Udp port;
  return port;
}
ProcessPort& processes() {
  static posix::Processes port;
  return port;
}
ResourcePort& resources() {
  static posix::Resources port;
  return port;
}
ShellPort& shell() {
  static posix::Shell port;
  return port;
}
OutputFilePort& output_files() {
  static posix::OutputFiles port;
  return port;
}
BrowserPort& browsers() {
  static posix::AbsentBrowsers port;
  return port;
}

}  // namespace vx::native
