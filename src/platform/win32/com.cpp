/*
 * Enters and leaves a single-threaded COM apartment on the calling thread.
 */
#include "platform/com.h"

#include <objbase.h>
#include <windows.h>

namespace vx::win32 {

class Com final : public ComPort {
 public:
  std::int32_t initialize_apartment() override;
  void uninitialize() override;
};

std::int32_t Com::initialize_apartment() {
  // S_FALSE means already initialised and still needs its own uninitialize(); a failure code must
  // not get one.
  return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void Com::uninitialize() { CoUninitialize(); }

}  // namespace vx::win32

namespace vx::native {

ComPort& com() {
  static win32::Com port;
  return port;
}

}  // namespace vx::native
