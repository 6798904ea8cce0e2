// The start and the end of the control module's work in a process. Neither runs under the
// loader lock: the module starts at the first class object request and stops when it may
// unload (or, without unloading anything, when the process ends).
#pragma once

namespace vx {

enum class ModuleStop {
  kCanUnload,  // no object or lock is left: release everything
  kDetach,     // detached under the loader lock: release nothing that needs another module
};

// Runs once per start of the module; a later request after a stop starts it again.
void StartModule();
void StopModule(ModuleStop how);

}  // namespace vx
