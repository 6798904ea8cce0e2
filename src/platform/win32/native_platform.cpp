#include "platform/platform.h"
#include "platform/win32/shell_ports.h"

// The real ports of the product: thin calls of the Win32 functions. They hold no state and
// live as long as the module.
namespace vx::native {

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

}  // namespace vx::native
