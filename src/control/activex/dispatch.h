// Script calls through the method table: names to identifiers, and an Invoke that converts the
// arguments, calls the body and returns its result.
//
// Arguments are taken by position (named arguments by their parameter's name) and converted
// with VariantChangeType to a narrow string (ANSI code page), a long or a bool; objects,
// arrays and Null do not convert. Results: a long, a bool, or a fresh BSTR made from the
// narrow result with the ANSI code page (a null BSTR where the body has no string to give).
// Errors are the standard ones: DISP_E_MEMBERNOTFOUND for an unknown identifier or a call
// that is neither a method call nor a property get, DISP_E_BADPARAMCOUNT for a wrong number
// of arguments, DISP_E_TYPEMISMATCH (with the argument's index) for one that does not
// convert, DISP_E_PARAMNOTOPTIONAL for one marked as missing.
#pragma once

#include <oaidl.h>
#include <windows.h>

namespace vx {
class CVantoraOcxCtrl;
}

namespace vx::activex {

HRESULT dispatch_ids_of_names(LPOLESTR* names, UINT count, DISPID* ids);
HRESULT dispatch_invoke(CVantoraOcxCtrl& ctrl, DISPID id, WORD flags, DISPPARAMS* params,
                        VARIANT* result, UINT* arg_error);

}  // namespace vx::activex
