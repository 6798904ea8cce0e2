#include "platform/platform.h"
#include "platform/win32/ports.h"

namespace vx {

const Platform& native_platform() {
  // The ports hold no state; they live as long as the module.
  static win32::Registry registry;
  static win32::BootDevice device;
  static win32::Kernel kernel;
  static win32::Clock clock;
  static win32::UserInterface ui;
  static win32::Threads threads;
  static win32::Com com;
  static win32::Files files;
  static win32::Modules modules;
  static const Platform ports{&registry, &device, &kernel, &clock, &ui,
                              &threads,  &com,    &files,  &modules};
  return ports;
}

}  // namespace vx
