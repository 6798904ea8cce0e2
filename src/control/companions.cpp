#include "control/companions.h"

#include <string>
#include <utility>

#include "control/browser_windows.h"
#include "control/companions.h"
#include "module_state/module_state.h"
#include "platform/modules.h"
#include "platform/path_buffer.h"
#include "platform/platform.h"
#include "probes/probes.h"
#include "stats/game_stat.h"
#include "xml/BXMLFacade.h"

namespace vx {
namespace {

// One companion and its handle while it is loaded.
struct Companion {
  const char* name;
  bool server;  // a failed load answers the loader's error for the server companion, else 0
  ModuleHandle handle = 0;
  bool started = false;  // handed the callback
};

Companion g_server{"VantoraS.dll", true};
Companion g_client{"VantoraC.dll", false};

// While a companion holds the callback, this module holds itself: however it is let go (a
// thread's last CoUninitialize unloads it without asking whether it may), it stays loaded until
// the companions are stopped and unloaded at its exit.
ModuleHandle g_self = 0;

// Loads one companion from the folder and starts it with the callback; the start entry's
// answer, or the load's error for the server companion.
int LoadCompanion(Companion& companion, const std::string& folder) {
  const std::string path = folder + companion.name;
  if (companion.handle) return 0;
  ModulePort& modules = *platform().modules;
  companion.handle = modules.load(path.c_str());
  if (!companion.handle) return companion.server ? static_cast<int>(modules.last_error()) : 0;
  auto start = reinterpret_cast<ExpStartMemoryProc>(
      modules.find_export(companion.handle, "Exp_StartMemory"));
  if (!start) return 0;  // the module stays loaded, without watcher passes
  companion.started = true;
  return start(&StartWatcher);
}

// Tells a loaded companion to stop, if it can be told, and unloads it.
void UnloadCompanion(Companion& companion) {
  if (!companion.handle) return;
  ModulePort& modules = *platform().modules;
  auto stop =
      reinterpret_cast<ExpStopMemoryProc>(modules.find_export(companion.handle, "Exp_StopMemory"));
  if (stop) stop();
  modules.unload(companion.handle);
  companion.handle = 0;
  companion.started = false;
}

}  // namespace

// Called by the companions: no exception may go back into their frames.
int VX_STDCALL StartWatcher() noexcept {
  try {
    return StartWatcherThread();
  } catch (...) {
    return 0;
  }
}

void StartModule() {
  // The debounce counts from the module's load.
  ResetLastCallTick();
  // Without an install root the companions are looked for in "gamemenu\" by the loader's own
  // search.
  PathBuffer root;
  if (GetInstallRoot(root) != 0) root.clear();
  const std::string folder = std::string(root.view()) + "gamemenu\\";
  LoadCompanion(g_server, folder);
  LoadCompanion(g_client, folder);
  if ((g_server.started || g_client.started) && !g_self)
    g_self = platform().modules->hold_own_module();
}

void StopModule(ModuleStop how) {
  // At detach the loader lock is held: no other module may be called or unloaded then, and the
  // process is ending with the companions anyway.
  if (how == ModuleStop::kDetach) return;
  UnloadCompanion(g_server);
  UnloadCompanion(g_client);
  // The caller (COM, asking whether the module may unload) still holds the module: this is
  // never its last reference.
  if (g_self) platform().modules->unload(std::exchange(g_self, 0));
  // The statistics socket closes and the count table empties; the shared document goes with
  // the MSXML objects it holds (a later use makes a new one).
  CGameStat::Instance().Free();
  // Only on the thread that made it: the document undoes that thread's COM initialisation.
  BXMLFacade::FreeOnMakingThread();
}

}  // namespace vx
