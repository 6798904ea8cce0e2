// Loadable modules and the module the control's code lives in.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

using ModuleHandle = std::uintptr_t;

class ModulePort {
 public:
  virtual ~ModulePort() = default;
  // The full path of the module file that holds this code (the .ocx in the product).
  virtual std::string own_module_path() = 0;
  // Loads a module; 0 on failure (last_error tells why).
  virtual ModuleHandle load(const char* path) = 0;
  // One more reference to the module that holds this code, given back with unload: it stays
  // loaded meanwhile, whoever else lets it go. 0 when none could be taken.
  virtual ModuleHandle hold_own_module() = 0;
  // An export of a loaded module, null when missing.
  virtual void* find_export(ModuleHandle module, const char* name) = 0;
  virtual void unload(ModuleHandle module) = 0;
  virtual long last_error() = 0;
};

}  // namespace vx
