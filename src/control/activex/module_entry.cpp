// Entry points of the control module.
#include <windows.h>

#include "control/activex/module.h"
#include "control/activex/registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    // A non-null reserved argument: the process is ending, not unloading the module.
    vx::activex::detach_module(reserved != nullptr);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  return vx::activex::get_class_object(clsid, iid, out);
}

STDAPI DllCanUnloadNow() { return vx::activex::can_unload_now(); }

STDAPI DllRegisterServer() { return vx::activex::register_server(); }

STDAPI DllUnregisterServer() { return vx::activex::unregister_server(); }
