// The module's own type library (resource "TYPELIB" 1), loaded once from the module file
// without registering it, and the type descriptions it holds.
#pragma once

#include <oaidl.h>
#include <windows.h>

namespace vx::activex {

// A new reference to the library; an HRESULT of the load on failure.
HRESULT module_type_library(ITypeLib** out);
// The description of the type with this identifier (an interface or the control class).
HRESULT module_type_info(REFGUID guid, ITypeInfo** out);
// Drops the loaded library (when the module stops).
void release_type_library();

}  // namespace vx::activex
