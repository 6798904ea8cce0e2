// The test build's hooks: VX_SYNC_CTRL_C_AFTER=<n> sends Ctrl+C to the program's own console
// once n icons are made, so that a test stops a run through the real handler at a known point.
#include "admin/test_hooks.h"

#include <windows.h>

#include <cstdlib>

#include "admin/console.h"
#include "admin/sync_console.h"

namespace vx::admin {
namespace {

long ctrl_c_after() {
  static const long after = [] {
    const char* text = std::getenv("VX_SYNC_CTRL_C_AFTER");
    return text ? std::atol(text) : -1L;
  }();
  return after;
}

// Ctrl+C to this process's console group, as a key press sends it; waits up to a second for the
// handler, which runs on a thread the system starts for it.
bool send_ctrl_c() {
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return false;
  for (int waited = 0; waited < 1000 && !StopRequested(); waited += 10) Sleep(10);
  return StopRequested();
}

}  // namespace

void OnSyncIconsMade(std::size_t icons) {
  const long after = ctrl_c_after();
  if (after >= 0 && icons == std::size_t(after) && !send_ctrl_c())
    Err("无法向本控制台发送 Ctrl+C。\n");
}

}  // namespace vx::admin
