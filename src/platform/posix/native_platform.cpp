#include "platform/platform.h"
#include "platform/posix/shell_ports.h"

// The real ports of the native build; each holds no state of its own beyond what it needs and
// lives as long as the process.
namespace vx::native {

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

}  // namespace vx::native
