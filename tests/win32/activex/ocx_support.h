// Support for tests of the control module: the built .ocx loaded as COM loads it, script-like
// calls through IDispatch, and a client site that reports a page URL the way a browser does.
#pragma once

#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/com/com_object.h"
#include "platform/win32/com/com_owners.h"

namespace vx::test {

// {2E358AD9-7CC1-4E3D-B6D1-27530125FD28} and {C7319869-29B2-4DD5-B678-585A753CA95D}
extern const CLSID kControlClsid;
extern const CLSID kPropPageClsid;
// {B879B57C-C3FD-48D4-B608-60A26C53A12F}, {9F9CCBF2-74D2-43C9-8AFD-4C31D79F30A8},
// {259A09EE-F248-4CE4-B08D-C7C3BD9B7639}
extern const IID kDispatchIid;
extern const IID kEventsIid;
extern const GUID kLibraryId;

// The built module, loaded once for the test program and never unloaded.
class OcxModule {
 public:
  static OcxModule& get();
  HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out) const;
  HRESULT can_unload_now() const;
  // A new control through the module's factory; empty on failure.
  win32::ComPtr<IDispatch> create_control() const;
  HMODULE handle() const { return module_; }

 private:
  OcxModule();
  HMODULE module_ = nullptr;
  HRESULT(STDAPICALLTYPE* get_class_object_)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(STDAPICALLTYPE* can_unload_now_)() = nullptr;
};

// The interface `iid` of an object; empty when it has none.
template <class T>
win32::ComPtr<T> query(IUnknown* object, REFIID iid) {
  win32::ComPtr<T> out;
  if (object) object->QueryInterface(iid, out.put_void());
  return out;
}

// A script value: a VARIANT owned by the test, which copies as a script engine copies values.
class Arg : public win32::Variant {
 public:
  Arg() = default;
  Arg(const wchar_t* s) : win32::Variant(win32::Bstr(s)) {}
  Arg(long n) {
    get()->vt = VT_I4;
    get()->lVal = n;
  }
  Arg(int n) : Arg(static_cast<long>(n)) {}
  Arg(bool b) {
    get()->vt = VT_BOOL;
    get()->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  }
  Arg(const Arg& o) : win32::Variant() { VariantCopy(get(), const_cast<VARIANT*>(o.get())); }
  Arg& operator=(const Arg& o) {
    if (this != &o) VariantCopy(get(), const_cast<VARIANT*>(o.get()));
    return *this;
  }
};

struct CallResult {
  HRESULT hr = E_FAIL;
  Arg value;
  UINT arg_error = 0xFFFFFFFF;
};

// Calls a method by name with arguments in script order.
CallResult call(IDispatch* object, const wchar_t* name, const std::vector<Arg>& args,
                WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET);
// Calls by identifier with DISPPARAMS as given.
CallResult call_id(IDispatch* object, DISPID id, const std::vector<Arg>& args,
                   WORD flags = DISPATCH_METHOD, const std::vector<DISPID>& named = {});

// A script object whose default value is the number 2, as a script's object can have one.
class ValueObject final : public win32::ComObject<ValueObject, IDispatch> {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (id != DISPID_VALUE || !result) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 2;
    return S_OK;
  }
};

// A client site that hands out the page URL through its container moniker, or through the
// "URL" property of its container, or not at all. A test holds it and checks, by its count of
// references, that the control released every one it took.
class TestClientSite final
    : public win32::ComObject<TestClientSite, IOleClientSite, IOleContainer, IDispatch> {
 public:
  enum class Source { kMoniker, kDocument, kNone };
  TestClientSite(const wchar_t* url, Source source) : url_(url ? url : L""), source_(source) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override {
    ++layout_requests_;
    return S_OK;
  }
  // IOleContainer
  STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumObjects(DWORD, IEnumUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP LockContainer(BOOL) override { return S_OK; }
  // IDispatch: the document's "URL"
  STDMETHODIMP GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

  int layout_requests() const { return layout_requests_; }

 private:
  std::wstring url_;
  Source source_;
  int layout_requests_ = 0;
};

}  // namespace vx::test
