/*
 * Loads the built control module, makes its objects through the exported class factory and calls
 * them by name as a script would. OcxModule::get loads the module once, and its two entry points
 * give E_FAIL when loading or lookup failed. call turns a name into an identifier and hands over
 * to call_id, which builds the DISPPARAMS. TestClientSite is the other side of the conversation:
 * the control asks it for a moniker or a container and reads the page URL from there.
 */
#include "win32/activex/ocx_support.h"

#include <urlmon.h>

#include "win32/support/wine_support.h"

namespace vx::test {

const CLSID kControlClsid = {
    0x2E358AD9, 0x7CC1, 0x4E3D, {0xB6, 0xD1, 0x27, 0x53, 0x01, 0x25, 0xFD, 0x28}};
const CLSID kPropPageClsid = {
    0xC7319869, 0x29B2, 0x4DD5, {0xB6, 0x78, 0x58, 0x5A, 0x75, 0x3C, 0xA9, 0x5D}};
const IID kDispatchIid = {
    0xB879B57C, 0xC3FD, 0x48D4, {0xB6, 0x08, 0x60, 0xA2, 0x6C, 0x53, 0xA1, 0x2F}};
const IID kEventsIid = {
    0x9F9CCBF2, 0x74D2, 0x43C9, {0x8A, 0xFD, 0x4C, 0x31, 0xD7, 0x9F, 0x30, 0xA8}};
const GUID kLibraryId = {
    0x259A09EE, 0xF248, 0x4CE4, {0xB0, 0x8D, 0xC7, 0xC3, 0xBD, 0x9B, 0x76, 0x39}};

OcxModule& OcxModule::get() {
  static OcxModule* m = new OcxModule;  // stays loaded until the process ends
  return *m;
}

// Nothing is reported from here. A failed load leaves handle() null, and a missing export leaves
// its function pointer null.
OcxModule::OcxModule() {
  module_ = LoadLibraryA(built_binary("VantoraOcx.ocx").c_str());
  if (!module_) return;
  // The step through void* avoids GCC's warning about casts between unlike function types.
  get_class_object_ = reinterpret_cast<decltype(get_class_object_)>(
      reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
  can_unload_now_ = reinterpret_cast<decltype(can_unload_now_)>(
      reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
}

HRESULT OcxModule::get_class_object(REFCLSID clsid, REFIID iid, void** out) const {
  return get_class_object_ ? get_class_object_(clsid, iid, out) : E_FAIL;
}

// S_OK and S_FALSE are both success codes, so callers compare the value and do not use SUCCEEDED.
HRESULT OcxModule::can_unload_now() const { return can_unload_now_ ? can_unload_now_() : E_FAIL; }

// Errors are not passed on: the caller tests the returned pointer. The factory reference ends on
// return, leaving the control as the only thing handed out.
win32::ComPtr<IDispatch> OcxModule::create_control() const {
  win32::ComPtr<IClassFactory> factory;
  win32::ComPtr<IDispatch> control;
  if (SUCCEEDED(get_class_object(kControlClsid, IID_IClassFactory, factory.put_void()))) {
    factory->CreateInstance(nullptr, IID_IDispatch, control.put_void());
  }
  return control;
}

CallResult call_id(IDispatch* object, DISPID id, const std::vector<Arg>& args, WORD flags,
                   const std::vector<DISPID>& named) {
  // DISPPARAMS holds the arguments last to first.
  std::vector<VARIANT> reversed;
  // These are plain struct copies that share strings and objects with args, so they are not
  // cleared here. Arguments {a, b, c} become {c, b, a}.
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it->get());
  // Names are not reversed: named[0] belongs to the first element of the reversed list, which is
  // the last of args.
  std::vector<DISPID> names = named;
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(),
                       names.empty() ? nullptr : names.data(), static_cast<UINT>(reversed.size()),
                       static_cast<UINT>(names.size())};
  CallResult r;
  r.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, r.value.get(), nullptr,
                        &r.arg_error);
  return r;
}

CallResult call(IDispatch* object, const wchar_t* name, const std::vector<Arg>& args, WORD flags) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  HRESULT hr = object->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
  // An unknown name ends here with the lookup's error, while value and arg_error keep their
  // defaults.
  if (FAILED(hr)) {
    CallResult r;
    r.hr = hr;
    return r;
  }
  return call_id(object, id, args, flags);
}

STDMETHODIMP TestClientSite::QueryInterface(REFIID iid, void** out) {
  // IUnknown is answered through the same base each time, as COM identity requires. IDispatch is
  // offered only by a kDocument site, so the URL property cannot be reached on the others.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleContainer) || IsEqualIID(iid, IID_IParseDisplayName)) {
    *out = static_cast<IOleContainer*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch) && source_ == Source::kDocument) {
    *out = static_cast<IDispatch*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP TestClientSite::GetMoniker(DWORD, DWORD which, IMoniker** moniker) {
  *moniker = nullptr;
  // The moniker was cleared above, so this refusal leaves null behind.
  if (source_ != Source::kMoniker || which != OLEWHICHMK_CONTAINER) return E_FAIL;
  return CreateURLMonikerEx(nullptr, url_.c_str(), moniker, URL_MK_UNIFORM);
}

// Site and container are one object with one count, so a container reference the control forgets
// shows up in references(). The call succeeds for every source; kNone differs only in what the
// container then offers.
STDMETHODIMP TestClientSite::GetContainer(IOleContainer** container) {
  *container = static_cast<IOleContainer*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP TestClientSite::GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) {
  // The comparison ignores case, and only the first name is looked at.
  if (lstrcmpiW(names[0], L"URL") != 0) return DISP_E_UNKNOWNNAME;
  ids[0] = 1025;
  return S_OK;
}

STDMETHODIMP TestClientSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                    VARIANT* result, EXCEPINFO*, UINT*) {
  // The identifier must be the one GetIDsOfNames gives out.
  if (id != 1025 || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
  result->vt = VT_BSTR;
  result->bstrVal = win32::Bstr(url_.c_str()).detach();  // the caller's
  return S_OK;
}

}  // namespace vx::test
