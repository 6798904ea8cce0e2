#include "platform/platform.h"
#include "platform/win32/browsers_port.h"
#include "platform/win32/ports.h"
#include "platform/win32/process_port.h"
#include "platform/win32/shell_ports.h"
#include "platform/win32/udp_port.h"

// The real ports of the product: thin calls of the Win32 functions. They hold no state and
// live as long as the module.
namespace vx::native {

RegistryPort& registry() {
  static win32::Registry port;
  return port;
}
BootDevicePort& device() {
  static win32::BootDevice port;
  return port;
}
KernelPort& kernel() {
  static win32::Kernel port;
  return port;
}
ClockPort& clock() {
  static win32::Clock port;
  return port;
}
UserInterfacePort& ui() {
  static win32::UserInterface port;
  return port;
}
ThreadPort& threads() {
  static win32::Threads port;
  return port;
}
ComPort& com() {
  static win32::Com port;
  return port;
}
FilePort& files() {
  static win32::Files port;
  return port;
}
ModulePort& modules() {
  static win32::Modules port;
  return port;
}
UdpPort& udp() {
  static win32::Udp port;
  return port;
}
ProcessPort& processes() {
  static win32::Processes port;
  return port;
}
ResourcePort& resources() {
  static win32::Resources port;
  return port;
}
ShellPort& shell() {
  static win32::Shell port;
  return port;
}
OutputFilePort& output_files() {
  static win32::OutputFiles port;
  return port;
}
BrowserPort& browsers() {
  static win32::Browsers port;
  return port;
}

}  // namespace vx::native
