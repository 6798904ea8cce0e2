/*
 * Turns late-bound script calls into calls of the method table's bodies. A client first maps a
 * method's name to its identifier, and argument names to positions, then invokes by identifier.
 * Invoke sorts the arguments into parameter order, converts them all, runs the body and packs its
 * result into a VARIANT. The ControlObject methods at the end check the reserved interface
 * identifier and pass on to the free functions, which keep no state between calls.
 */
#include "control/activex/dispatch.h"

#include <array>
#include <string>
#include <string_view>

#include "control/activex/control_object.h"
#include "control/activex/guids.h"
#include "control/activex/type_library.h"
#include "control/method_table.h"
#include "platform/text.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {
namespace {

// A script name as narrow ASCII; false when it holds anything else (no method is so named).
bool ascii_name(const wchar_t* name, std::string* out) {
  // Cleared on entry because dispatch_ids_of_names reuses one string for all the names of a
  // request.
  out->clear();
  if (!name) return false;
  for (; *name; ++name) {
    if (*name > 0x7F) return false;
    out->push_back(static_cast<char>(*name));
  }
  return true;
}

std::string narrow(BSTR s) {
  if (!s) return std::string();
  // Up to the first zero: the body receives a zero-terminated string.
  std::u16string_view wide(reinterpret_cast<const char16_t*>(s), SysStringLen(s));
  // Without a zero, `find` gives npos and the whole string is kept; a BSTR holding "ab", a zero
  // and "cd" becomes "ab".
  wide = wide.substr(0, wide.find(u'\0'));
  return text::from_utf16(wide);
}

HRESULT convert(const VARIANT& in, ArgType type, MethodArg* out) {
  win32::Variant value;
  // Script engines often pass variables by reference. This copy follows the reference, so the type
  // tests below see the real value's type.
  if (FAILED(VariantCopyInd(value.get(), const_cast<VARIANT*>(&in)))) return DISP_E_TYPEMISMATCH;
  VARTYPE vt = value->vt;
  // This VT_ERROR value is how Automation marks an omitted argument. It is tested before the
  // conversion so that the caller gets a distinct error code.
  if (vt == VT_ERROR && value->scode == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTOPTIONAL;
  // An object would be read through its default member; the methods take plain values.
  if ((vt & VT_ARRAY) || vt == VT_DISPATCH || vt == VT_UNKNOWN || vt == VT_RECORD) {
    return DISP_E_TYPEMISMATCH;
  }
  // The method table decides the target type, not the caller: the string "12" passed for a kLong
  // parameter arrives as 12.
  VARTYPE target = type == ArgType::kString ? VT_BSTR : type == ArgType::kLong ? VT_I4 : VT_BOOL;
  win32::Variant converted;
  if (FAILED(VariantChangeType(converted.get(), value.get(), 0, target))) {
    return DISP_E_TYPEMISMATCH;
  }
  switch (type) {
    case ArgType::kString:
      out->text = narrow(converted->bstrVal);
      break;
    case ArgType::kLong:
      out->number = converted->lVal;
      break;
    case ArgType::kBool:
      out->flag = converted->boolVal != VARIANT_FALSE;
      break;
  }
  return S_OK;
}

HRESULT make_string(const MethodResult& r, VARIANT* result) {
  win32::Bstr text;
  if (!r.null_text) {
    std::u16string wide = text::to_utf16(r.text);
    text =
        win32::Bstr(std::wstring_view(reinterpret_cast<const wchar_t*>(wide.data()), wide.size()));
    if (!text) return E_OUTOFMEMORY;
  }
  // The result is filled only once the string exists, so running out of memory leaves it as the
  // empty VARIANT that dispatch_invoke prepared.
  result->vt = VT_BSTR;
  result->bstrVal = text.detach();  // the caller's
  return S_OK;
}

}  // namespace

// The first name is the method's and the rest are argument names, whose identifiers are their
// positions in that method.
HRESULT dispatch_ids_of_names(LPOLESTR* names, UINT count, DISPID* ids) {
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  return win32::guarded([&]() -> HRESULT {
    // Starting from DISPID_UNKNOWN marks whatever is not found. An unknown argument does not end
    // the loop: a method, its argument at position 1 and an unknown name give the method's
    // identifier, 1 and DISPID_UNKNOWN, with DISP_E_UNKNOWNNAME returned.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    std::string name;
    const MethodEntry* method = ascii_name(names[0], &name) ? FindMethodByName(name) : nullptr;
    if (!method) return DISP_E_UNKNOWNNAME;
    ids[0] = method->id;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
      int position = ascii_name(names[i], &name) ? FindArgumentByName(*method, name) : -1;
      if (position < 0) {
        hr = DISP_E_UNKNOWNNAME;
      } else {
        ids[i] = position;
      }
    }
    return hr;
  });
}

HRESULT dispatch_invoke(CVantoraOcxCtrl& ctrl, DISPID id, WORD flags, DISPPARAMS* params,
                        VARIANT* result, UINT* arg_error) {
  return win32::guarded([&]() -> HRESULT {
    // The result is an out parameter that may hold garbage, so it is initialised, not cleared, and
    // before any early return.
    if (result) VariantInit(result);
    const MethodEntry* method = FindMethodById(id);
    if (!method) return DISP_E_MEMBERNOTFOUND;
    if (!(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) return DISP_E_MEMBERNOTFOUND;

    DISPPARAMS none = {};
    const DISPPARAMS& p = params ? *params : none;
    if (p.cArgs > 0 && !p.rgvarg) return E_INVALIDARG;
    if (p.cNamedArgs > p.cArgs || (p.cNamedArgs > 0 && !p.rgdispidNamedArgs)) return E_INVALIDARG;
    // The exact count matters later: with as many arguments as parameters, and duplicates refused
    // below, every parameter gets a slot and no -1 is left to index `rgvarg`.
    if (p.cArgs != static_cast<UINT>(method->arg_count)) return DISP_E_BADPARAMCOUNT;

    // Each parameter's slot in rgvarg: positional arguments come last, in reverse order.
    std::array<int, kMaxMethodArgs> slot;
    slot.fill(-1);
    UINT positional = p.cArgs - p.cNamedArgs;
    // Named arguments occupy the front of `rgvarg`. With three arguments, one of them named for
    // position 2, slot[0] is 2, slot[1] is 1 and slot[2] becomes 0 in the next loop.
    for (UINT i = 0; i < positional; ++i) slot[i] = static_cast<int>(p.cArgs - 1 - i);
    for (UINT n = 0; n < p.cNamedArgs; ++n) {
      DISPID position = p.rgdispidNamedArgs[n];
      // A slot already taken means the parameter was given twice. Negative identifiers, such as
      // DISPID_PROPERTYPUT, are refused here too.
      if (position < 0 || position >= method->arg_count || slot[position] >= 0) {
        if (arg_error) *arg_error = n;
        return DISP_E_PARAMNOTFOUND;
      }
      slot[position] = static_cast<int>(n);
    }

    std::array<MethodArg, kMaxMethodArgs> args;
    for (int i = 0; i < method->arg_count; ++i) {
      HRESULT hr = convert(p.rgvarg[slot[i]], method->args[i], &args[i]);
      if (FAILED(hr)) {
        // The index reported is the one in `rgvarg`, not the parameter's position: for the first
        // of three positional arguments it is 2.
        if (arg_error) *arg_error = static_cast<UINT>(slot[i]);
        return hr;
      }
    }

    // The body runs only after every argument has converted, so a bad one cannot leave a call half
    // done. It also runs when the caller wants no result.
    MethodResult r = method->body(ctrl, args.data());
    if (!result) return S_OK;
    switch (method->result) {
      case ResultType::kNone:
        return S_OK;
      case ResultType::kLong:
        result->vt = VT_I4;
        result->lVal = r.number;
        return S_OK;
      case ResultType::kBool:
        result->vt = VT_BOOL;
        result->boolVal = r.flag ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      case ResultType::kString:
        return make_string(r, result);
    }
    return S_OK;
  });
}

// The control's IDispatch.

STDMETHODIMP ControlObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

// Index 0 is the only valid one, in step with the count of 1 reported above.
STDMETHODIMP ControlObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return win32::guarded([&] { return module_type_info(DIID__DVantoraOcx, info); });
}

STDMETHODIMP ControlObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  return dispatch_ids_of_names(names, count, ids);
}

// The locale and the exception record are ignored; failures are reported by HRESULT alone.
STDMETHODIMP ControlObject::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT* arg_error) {
  if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // The page may release the control from inside a call; it stays alive until the call ends.
  win32::ComPtr<IDispatch> self(static_cast<IDispatch*>(this));
  return dispatch_invoke(*ctrl_, id, flags, params, result, arg_error);
}

}  // namespace vx::activex
