// A stand-in for a companion module of the menu ("VantoraS.dll", "VantoraC.dll"): it keeps
// the callback "Exp_StartMemory" is given and calls it as the environment says, and logs what
// it is asked to do.
//   VX_<NAME>_CALLS   how many times to call back (default 0); <NAME> is VANTORAS or VANTORAC
//   VX_<NAME>_INSIDE  "1": call back from inside "Exp_StartMemory"; otherwise from a thread
//                     of its own, which "Exp_StopMemory" waits for
//   VX_COMPANION_LOG  the log, one line per event: "start VantoraS", "call 1 VantoraS" (with
//                     the callback's answer), "stop VantoraS", "unload VantoraS"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef VX_COMPANION_NAME
#error "VX_COMPANION_NAME names the companion"
#endif

namespace {

using Callback = int(__stdcall*)();

Callback g_callback = nullptr;
int g_calls = 0;
HANDLE g_thread = nullptr;

std::string environment(const std::string& name) {
  char value[MAX_PATH * 2] = {};
  DWORD n = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string setting(const char* what) {
  std::string name = VX_COMPANION_NAME;
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return environment("VX_" + name + "_" + what);
}

void log_line(const std::string& event) {
  std::string path = environment("VX_COMPANION_LOG");
  if (path.empty()) return;
  // One process-wide mutex keeps lines of both companions whole.
  HANDLE m = CreateMutexA(nullptr, FALSE, "Local\\vx-companion-log");
  if (m) WaitForSingleObject(m, INFINITE);
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::string line = event + " " + VX_COMPANION_NAME + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  if (m) {
    ReleaseMutex(m);
    CloseHandle(m);
  }
}

void call_back(int times) {
  for (int i = 0; i < times; ++i) {
    int answer = g_callback();
    log_line("call " + std::to_string(answer));
  }
}

DWORD WINAPI calling_thread(void*) {
  call_back(g_calls);
  return 0;
}

}  // namespace

extern "C" int __stdcall Exp_StartMemory(Callback callback) {
  g_callback = callback;
  g_calls = std::atoi(setting("CALLS").c_str());
  log_line("start");
  if (!callback || g_calls <= 0) return 1;
  if (setting("INSIDE") == "1") {
    call_back(g_calls);
  } else {
    g_thread = CreateThread(nullptr, 0, calling_thread, nullptr, 0, nullptr);
  }
  return 1;
}

extern "C" void __stdcall Exp_StopMemory() {
  if (g_thread) {
    WaitForSingleObject(g_thread, INFINITE);
    CloseHandle(g_thread);
    g_thread = nullptr;
  }
  g_callback = nullptr;
  log_line("stop");
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A module unloaded while the process goes on (not at the process's end).
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) log_line("unload");
  return TRUE;
}
