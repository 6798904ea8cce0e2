// The host side under Wine (and on Windows): real Windows paths, which Wine maps to the host.
#include <windows.h>

#include <cstdio>

#include "support/paths.h"
#include "support/temp_folder.h"

namespace vx::test {
namespace {

using UnixFileName = char*(__cdecl*)(const WCHAR*);

// Wine's own export; absent on Windows.
UnixFileName wine_unix_file_name() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? reinterpret_cast<UnixFileName>(
                      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                : nullptr;
}

std::wstring wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
  w.resize(n > 0 ? n - 1 : 0);
  return w;
}

// Removes a folder with everything in it. The path is a \\?\ one ending in a backslash: a
// test may make paths past MAX_PATH inside the folder through a shorter drive letter mapped to
// it, which the ANSI calls on the folder's own path cannot reach.
void remove_tree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = folder + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(full + L"\\");
      } else {
        SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  RemoveDirectoryW(folder.substr(0, folder.size() - 1).c_str());
}

}  // namespace

std::string host_path(std::string_view windows_path) {
  UnixFileName get = wine_unix_file_name();
  if (!get) return std::string(windows_path);
  char* name = get(wide(std::string(windows_path)).c_str());
  if (!name) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

bool running_under_wine() { return wine_unix_file_name() != nullptr; }

bool set_read_only(const std::string& windows_path) {
  return SetFileAttributesA(windows_path.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE;
}

TempFolder::TempFolder() {
  char base[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, base);
  if (n == 0 || n >= MAX_PATH) return;
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[MAX_PATH];
    std::snprintf(name, sizeof name, "%svx-test-%lu-%ld", base, GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
    if (CreateDirectoryA(name, nullptr)) {
      host_ = host_path(name);
      path_ = std::string(name) + "\\";
      return;
    }
  }
}

TempFolder::~TempFolder() {
  if (!path_.empty()) remove_tree(L"\\\\?\\" + wide(path_));
}

}  // namespace vx::test
