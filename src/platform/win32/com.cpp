#include "platform/com.h"

#include <objbase.h>
#include <windows.h>

#include "platform/win32/ports.h"

namespace vx::win32 {

std::int32_t Com::initialize_apartment() { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void Com::uninitialize() { CoUninitialize(); }

}  // namespace vx::win32
