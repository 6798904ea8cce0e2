// The module's class factories: one for the control, one for its property page. Each is a
// single object of the module; a reference to one holds the module like a lock does. Neither
// supports aggregation.
#pragma once

#include <unknwn.h>
#include <windows.h>

namespace vx::activex {

// Makes one object of a class and asks it for `iid`.
using CreateObject = HRESULT (*)(REFIID iid, void** out);

class ClassFactory final : public IClassFactory {
 public:
  constexpr explicit ClassFactory(CreateObject create) : create_(create) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  CreateObject create_;
};

// The factory of a class of the module, null for any other class.
IClassFactory* find_class_factory(REFCLSID clsid);

}  // namespace vx::activex
