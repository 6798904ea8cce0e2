// The companion modules of the menu, "VantoraS.dll" and "VantoraC.dll" in the install root's
// "gamemenu\" folder. Each is started with the control's callback at module start-up and
// stopped before it is unloaded at module exit. Neither start-up nor exit runs under the loader
// lock: the module starts at the first class object request and stops when it may unload (or,
// without unloading anything, when the process ends).
#pragma once

#if defined(__i386__) && (defined(_WIN32) || defined(__CYGWIN__))
#define VX_STDCALL __attribute__((stdcall))
#else
#define VX_STDCALL
#endif

namespace vx {

// StartWatcher: starts one watcher pass on a thread of its own; non-zero when it started.
using StartWatcherProc = int(VX_STDCALL*)();
// "Exp_StartMemory": keeps the callback and may call it at any time from any thread.
using ExpStartMemoryProc = int(VX_STDCALL*)(StartWatcherProc callback);
// "Exp_StopMemory": the companion stops calling back.
using ExpStopMemoryProc = void(VX_STDCALL*)();

// The callback handed to the companions.
int VX_STDCALL StartWatcher() noexcept;

enum class ModuleStop {
  kCanUnload,  // no object or lock is left: release everything
  kDetach,     // detached under the loader lock: release nothing that needs another module
};

// Module start-up: the install root, the companions started. Runs once per start of the
// module; a later request after a stop starts it again.
void StartModule();
// Module exit: the companions stopped and unloaded, the module-wide objects released.
void StopModule(ModuleStop how);

}  // namespace vx
