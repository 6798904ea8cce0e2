#include "control/module_lifetime.h"

#include "control/module_state.h"

namespace vx {

void StartModule() {
  // The debounce counts from the module's load.
  ResetLastCallTick();
}

void StopModule(ModuleStop) {}

}  // namespace vx
