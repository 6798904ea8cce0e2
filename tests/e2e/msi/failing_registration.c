/* A stand-in for the control whose registration fails, as the control's own does when it cannot
   write the machine's classes: the package must not end installed with it. */
#include <olectl.h>
#include <windows.h>

HRESULT __stdcall DllRegisterServer(void) { return SELFREG_E_CLASS; }
HRESULT __stdcall DllUnregisterServer(void) { return S_OK; }
