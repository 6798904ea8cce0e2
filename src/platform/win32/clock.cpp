#include "platform/clock.h"

#include <windows.h>

#include "platform/win32/ports.h"

namespace vx::win32 {

std::uint32_t Clock::tick() { return GetTickCount(); }

void Clock::sleep(std::uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace vx::win32
