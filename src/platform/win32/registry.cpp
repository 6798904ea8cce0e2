#include "platform/registry.h"

#include <windows.h>

namespace vx::win32 {

class Registry final : public RegistryPort {
 public:
  long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  long open_wow64_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) override;
  long query_value_type(RegKeyHandle key, const char* name, std::uint32_t* type,
                        std::uint32_t* size) override;
  void close_key(RegKeyHandle key) override;
  RegistryView key_view(RegKeyHandle key) override;
};

namespace {

LONG open_key(const char* path, RegAccess access, REGSAM view, RegKeyHandle* key) {
  HKEY h = nullptr;
  REGSAM sam = (access == RegAccess::kFull ? KEY_ALL_ACCESS : KEY_READ) | view;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, sam, &h);
  if (rc == ERROR_SUCCESS) *key = reinterpret_cast<RegKeyHandle>(h);
  return rc;
}

// Whether this 32-bit process runs under WoW64, on 64-bit Windows. IsWow64Process is looked up:
// Windows XP before SP2 lacks it, and it is asked once, the answer cannot change.
bool runs_under_wow64() {
  static const bool wow64 = [] {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FARPROC found = kernel ? GetProcAddress(kernel, "IsWow64Process") : nullptr;
    if (!found) return false;
    auto is_wow64 = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(found));
    BOOL answer = FALSE;
    return is_wow64(GetCurrentProcess(), &answer) && answer;
  }();
  return wow64;
}

}  // namespace

long Registry::open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) {
  return open_key(path, access, 0, key);
}

// KEY_WOW64_64KEY is only passed under WoW64: 32-bit Windows has no second view, and the key of
// the only view is not opened a second time.
long Registry::open_wow64_key(const char* path, RegAccess access, RegKeyHandle* key) {
  if (!runs_under_wow64()) return ERROR_FILE_NOT_FOUND;
  return open_key(path, access, KEY_WOW64_64KEY, key);
}

long Registry::query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) {
  DWORD n = *size;
  LONG rc = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr, nullptr,
                             static_cast<BYTE*>(data), &n);
  *size = n;
  return rc;
}

long Registry::query_value_type(RegKeyHandle key, const char* name, std::uint32_t* type,
                                std::uint32_t* size) {
  DWORD t = 0, n = 0;
  LONG rc = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr, &t, nullptr, &n);
  *type = t;
  *size = n;
  return rc;
}

void Registry::close_key(RegKeyHandle key) { RegCloseKey(reinterpret_cast<HKEY>(key)); }

// Keys are opened without a view flag, so they lie in the view of this 32-bit process: the
// 32-bit view on a 64-bit machine (the process runs under WOW64), the only one elsewhere.
RegistryView Registry::key_view(RegKeyHandle) {
  return runs_under_wow64() ? RegistryView::k32Bit : RegistryView::kOnly;
}

}  // namespace vx::win32

namespace vx::native {

RegistryPort& registry() {
  static win32::Registry port;
  return port;
}

}  // namespace vx::native
