#include "admin/sync_console.h"

#include <windows.h>

#include <atomic>

namespace vx::admin {

namespace {

std::atomic<bool> g_stop{false};
HANDLE g_stopped = nullptr;  // manual-reset event: the run has stopped writing

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_stop = true;
      return TRUE;  // handled: the run stops between programs
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends when this returns: the icon being made is finished first. The system
      // waits about 5 s for a handler of these events.
      g_stop = true;
      if (g_stopped) WaitForSingleObject(g_stopped, 4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopHandler() {
  if (!g_stopped) g_stopped = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // A process started in a group of its own begins with Ctrl+C ignored: take it again.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

bool StopRequested() { return g_stop; }

void StopDone() {
  if (g_stopped) SetEvent(g_stopped);
}

bool StdoutIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

}  // namespace vx::admin
