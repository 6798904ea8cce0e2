// Entry points of the control module.
#include <windows.h>

#include "control/activex/module.h"
#include "control/activex/registration.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    vx::activex::detach_module();
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  return vx::activex::get_class_object(clsid, iid, out);
}

STDAPI DllCanUnloadNow() { return vx::activex::can_unload_now(); }

STDAPI DllRegisterServer() { return vx::activex::register_server(); }

STDAPI DllUnregisterServer() { return vx::activex::unregister_server(); }
