// Saves a shell shortcut to a program, through the shell's own link object (IShellLinkA and
// IPersistFile::Save), so a folder of programs can hold a real .lnk file.
//   mklink.exe <shortcut path> <target path>
// Both paths are in the ANSI code page. Exit code 0 when the shortcut was saved; otherwise the
// failing HRESULT is printed and the exit code is 1.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

namespace {

int failed(const char* what, HRESULT hr) {
  std::fprintf(stderr, "mklink: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
  return 1;
}

int save_link(const char* link, const char* target) {
  IShellLinkA* shell_link = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shell_link));
  if (FAILED(hr)) return failed("CoCreateInstance(CLSID_ShellLink)", hr);
  int result = 0;
  IPersistFile* file = nullptr;
  hr = shell_link->SetPath(target);
  if (FAILED(hr)) {
    result = failed("IShellLinkA::SetPath", hr);
  } else if (FAILED(hr = shell_link->QueryInterface(IID_IPersistFile,
                                                    reinterpret_cast<void**>(&file)))) {
    result = failed("QueryInterface(IID_IPersistFile)", hr);
  } else {
    wchar_t wide[MAX_PATH] = {};
    if (!MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH)) {
      result = failed("MultiByteToWideChar", HRESULT_FROM_WIN32(GetLastError()));
    } else if (FAILED(hr = file->Save(wide, TRUE))) {
      result = failed("IPersistFile::Save", hr);
    }
    file->Release();
  }
  shell_link->Release();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mklink.exe <shortcut path> <target path>\n");
    return 2;
  }
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(hr)) return failed("CoInitializeEx", hr);
  int result = save_link(argv[1], argv[2]);
  CoUninitialize();
  return result;
}
