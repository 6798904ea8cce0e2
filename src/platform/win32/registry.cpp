#include "platform/registry.h"

#include <windows.h>

namespace vx::win32 {

class Registry final : public RegistryPort {
 public:
  long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) override;
  void close_key(RegKeyHandle key) override;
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

}  // namespace vx::win32

namespace vx::native {

RegistryPort& registry() {
  static win32::Registry port;
  return port;
}

}  // namespace vx::native
