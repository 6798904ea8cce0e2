#include "platform/modules.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/posix/files.h"

namespace vx::posix {

class Modules final : public ModulePort {
 public:
  std::string own_module_path() override;
  ModuleHandle load(const char* path) override;
  ModuleHandle hold_own_module() override;
  void* find_export(ModuleHandle module, const char* name) override;
  void unload(ModuleHandle module) override;
  long last_error() override;
};
namespace {
thread_local long t_last_error = 0;

// The file name the loader holds for the object that contains this code; false when it
// cannot tell.
bool own_object(Dl_info* info) {
  return dladdr(reinterpret_cast<void*>(&native_platform), info) && info->dli_fname;
}
}  // namespace

std::string Modules::own_module_path() {
  Dl_info info{};
  if (!own_object(&info)) return {};
  // The loader gives the name it was started or loaded with, which may be relative.
  std::string path = info.dli_fname;
  if (path.empty() || path[0] != '/') {
    if (char* full = ::realpath(info.dli_fname, nullptr)) {
      path = full;
      std::free(full);
    }
  }
  return Files::to_windows(path);
}

ModuleHandle Modules::load(const char* path) {
  // The installed file port says where the path leads, so a module sits on whatever drive
  // that port maps.
  std::string host;
  if (long rc = platform().files->loader_path(path, &host)) {
    t_last_error = rc;
    return 0;
  }
  void* h = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) t_last_error = err::kModNotFound;  // as the Windows loader answers
  return reinterpret_cast<ModuleHandle>(h);
}

ModuleHandle Modules::hold_own_module() {
  Dl_info info{};
  if (!own_object(&info)) return 0;
  return reinterpret_cast<ModuleHandle>(dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD));
}

void* Modules::find_export(ModuleHandle module, const char* name) {
  return dlsym(reinterpret_cast<void*>(module), name);
}

void Modules::unload(ModuleHandle module) {
  if (module) dlclose(reinterpret_cast<void*>(module));
}

long Modules::last_error() { return t_last_error; }

}  // namespace vx::posix

namespace vx::native {

ModulePort& modules() {
  static posix::Modules port;
  return port;
}

}  // namespace vx::native
