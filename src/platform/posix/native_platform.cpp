#include "platform/platform.h"
#include "platform/posix/ports.h"

namespace vx {

const Platform& native_platform() {
  static posix::AbsentRegistry registry;
  static posix::AbsentDevice device;
  static posix::AbsentKernel kernel;
  static posix::Clock clock;
  static posix::UserInterface ui;
  static posix::Threads threads;
  static posix::NoCom com;
  static posix::Modules modules;
  static const Platform ports{&registry, &device, &kernel,         &clock,  &ui,
                              &threads,  &com,    &posix::files(), &modules};
  return ports;
}

}  // namespace vx
