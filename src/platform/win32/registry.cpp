#include "platform/registry.h"

#include <windows.h>

namespace vx::win32 {

class Registry final : public RegistryPort {
 public:
  long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) override;
  void close_key(RegKeyHandle key) override;
  RegistryView key_view(RegKeyHandle key) override;
};

long Registry::open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) {
  HKEY h = nullptr;
  REGSAM sam = access == RegAccess::kFull ? KEY_ALL_ACCESS : KEY_READ;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, sam, &h);
  if (rc == ERROR_SUCCESS) *key = reinterpret_cast<RegKeyHandle>(h);
  return rc;
}

long Registry::query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) {
  DWORD n = *size;
  LONG rc = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr, nullptr,
                             static_cast<BYTE*>(data), &n);
  *size = n;
  return rc;
}

void Registry::close_key(RegKeyHandle key) { RegCloseKey(reinterpret_cast<HKEY>(key)); }

// Keys are opened without a view flag, so they lie in the view of this 32-bit process: the
// 32-bit view on a 64-bit machine (the process runs under WOW64), the only one elsewhere.
RegistryView Registry::key_view(RegKeyHandle) {
  BOOL wow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) return RegistryView::k32Bit;
  return RegistryView::kOnly;
}

}  // namespace vx::win32

namespace vx::native {

RegistryPort& registry() {
  static win32::Registry port;
  return port;
}

}  // namespace vx::native
