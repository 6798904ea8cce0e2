/*
 * Reaches the system loader for the module's own path, for loading and releasing modules and for
 * finding exports. Handles cross the port as casts of HMODULE, 0 meaning failure. The port keeps
 * no state: an error code stays in the thread's last-error value, so last_error() has to follow
 * the failed call on the same thread, before other Win32 calls.
 */
#include "platform/modules.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/win32/handles.h"

namespace vx::win32 {

class Modules final : public ModulePort {
 public:
  std::string own_module_path() override;
  ModuleHandle load(const char* path) override;
  ModuleHandle hold_own_module() override;
  void* find_export(ModuleHandle module, const char* name) override;
  void unload(ModuleHandle module) override;
  long last_error() override;
};

std::string Modules::own_module_path() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(own_module(), path, MAX_PATH);
  // A result of MAX_PATH (260) means the path was cut: 259 characters are kept. Failure gives 0
  // and so an empty string.
  return std::string(path, n < MAX_PATH ? n : MAX_PATH - 1);
}

ModuleHandle Modules::load(const char* path) {
  // The installed file port names the file, as it does for every other file operation.
  std::string file;
  if (long rc = platform().files->loader_path(path, &file)) {
    // Stored so that last_error() reports a failed path the same way as a failed load.
    SetLastError(static_cast<DWORD>(rc));
    return 0;
  }
  return reinterpret_cast<ModuleHandle>(LoadLibraryA(file.c_str()));
}

ModuleHandle Modules::hold_own_module() {
  HMODULE self = nullptr;
  // This flag alone adds a reference, which the caller gives back through unload().
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCSTR>(&native_platform), &self))
    return 0;
  return reinterpret_cast<ModuleHandle>(self);
}

void* Modules::find_export(ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

void Modules::unload(ModuleHandle module) { FreeLibrary(reinterpret_cast<HMODULE>(module)); }

long Modules::last_error() { return static_cast<long>(GetLastError()); }

}  // namespace vx::win32

namespace vx::native {

ModulePort& modules() {
  static win32::Modules port;
  return port;
}

}  // namespace vx::native
