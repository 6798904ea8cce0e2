// Self-registration of the module: the type library, the control class with its ProgID and
// its two component categories, and the property page class.
#pragma once

#include <olectl.h>
#include <windows.h>

namespace vx::activex {

inline constexpr HRESULT kRegisterTypeLibFailed = SELFREG_E_TYPELIB;  // 0x80040200
inline constexpr HRESULT kRegisterClassFailed = SELFREG_E_CLASS;      // 0x80040201

// DllRegisterServer and DllUnregisterServer: the type library (kRegisterTypeLibFailed),
// then both classes (kRegisterClassFailed).
HRESULT register_server();
HRESULT unregister_server();

// The updates of the two factories: register or unregister their class.
HRESULT update_control_registry(bool register_class);
HRESULT update_property_page_registry(bool register_class);

}  // namespace vx::activex
