/*
 * Launches helper programs for the tests, writes shell links and reads back the files those
 * programs log to. Constructing a ToolProcess blocks until the child signals a named event, exits
 * or 20 seconds pass, so callers test ready() before relying on it. The destructor ends a child
 * that is still running.
 */
#include "win32/support/wine_support.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vx::test {

std::string built_binary(const std::string& name) {
  return windows_path(std::string(VX_BINARY_DIR) + "/bin/" + name);
}

HRESULT make_link(const std::string& link, const std::string& target) {
  IShellLinkA* shell_link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell_link));
  if (FAILED(hr)) return hr;
  IPersistFile* file = nullptr;
  hr = shell_link->SetPath(target.c_str());
  if (SUCCEEDED(hr))
    hr = shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(hr)) {
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
    hr = file->Save(wide, TRUE);
    file->Release();
  }
  shell_link->Release();
  return hr;
}

// Binary mode keeps CR LF and non-ASCII bytes as they were written.
std::string read_text_file(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

ToolProcess::ToolProcess(const std::string& tool, const std::string& arguments) {
  // The process id separates test programs running at once, the counter the tools within one.
  static LONG counter = 0;
  char event_name[64];
  std::snprintf(event_name, sizeof event_name, "vx-tool-ready-%lu-%ld", GetCurrentProcessId(),
                InterlockedIncrement(&counter));
  // Manual-reset and created before the child starts, so a signal set before the wait begins is
  // not lost.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event_name);
  std::string cmd = "\"" + built_binary(tool) + "\" " + arguments + " --ready-event " + event_name;
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                     &pi_)) {
    // The event comes first: index 0 means ready, while a child that exits without signalling
    // yields index 1 and leaves ready_ false at once.
    HANDLE both[2] = {ready, pi_.hProcess};
    ready_ = WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
  }
  if (ready) CloseHandle(ready);
}

long ToolProcess::wait_exit(DWORD milliseconds) {
  if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<long>(code);
}

ToolProcess::~ToolProcess() {
  if (!pi_.hProcess) return;
  if (WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0) {
    TerminateProcess(pi_.hProcess, 1);
    // TerminateProcess returns before the process is gone; the wait lets its file handles close.
    WaitForSingleObject(pi_.hProcess, 5000);
  }
  CloseHandle(pi_.hThread);
  CloseHandle(pi_.hProcess);
}

}  // namespace vx::test
