// The control module in the process: its instance handle, the count of live objects and of
// locks that keep it loaded, and its start and stop. The module starts at the first class
// object request and stops when it may unload; neither happens under the loader lock.
#pragma once

#include <windows.h>

#include <string>

namespace vx::activex {

// The module that holds this code (the .ocx; a test program that links the layer itself).
HINSTANCE module_instance();
std::wstring module_path();
// A string of the module's string table; empty when there is none of that number.
std::wstring module_string(UINT id);

// Live COM objects of the module (controls, property pages, enumerators).
void add_object();
void release_object();
long object_count();

// A base of every COM object of the module: it counts as a live object from its construction
// to the end of its destruction, so the module stays loaded while its code may still run.
class ModuleObject {
 protected:
  ModuleObject() { add_object(); }
  ~ModuleObject() { release_object(); }
  ModuleObject(const ModuleObject&) = delete;
  ModuleObject& operator=(const ModuleObject&) = delete;
};

// Locks on the module: IClassFactory::LockServer and references to the class factories.
void lock_module();
void unlock_module();
long lock_count();

// DllGetClassObject: the factory of a class of the module; the first request starts it.
HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out);
// DllCanUnloadNow: S_OK when nothing holds the module; it then stops.
HRESULT can_unload_now();
// The module is detached from the process (under the loader lock): a stop that releases
// nothing needing another module. When the process is ending it never waits for the start
// lock, which a thread that no longer runs may hold.
void detach_module(bool process_ending);

}  // namespace vx::activex
