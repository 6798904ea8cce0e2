/*
 * Supplies the module's two class factories and creates objects through them. find_class_factory
 * picks one by class identifier, and its CreateInstance calls the creation function it was built
 * with. Both are static objects, so Release never deletes them.
 */
#include "control/activex/class_factory.h"

#include "control/activex/control_object.h"
#include "control/activex/guids.h"
#include "control/activex/module.h"
#include "control/activex/property_page.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *out = static_cast<IClassFactory*>(this);
    // The reference handed out holds a module lock until the caller's Release.
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The factory lives as long as the module; its references count as locks on the module.
STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
  lock_module();
  // A constant, since no count is kept per factory.
  return 2;
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  unlock_module();
  return 1;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The out pointer is already null when aggregation is refused.
  if (outer) return CLASS_E_NOAGGREGATION;
  return win32::guarded([&] { return create_(iid, out); });
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  if (lock) {
    lock_module();
  } else {
    unlock_module();
  }
  return S_OK;
}

IClassFactory* find_class_factory(REFCLSID clsid) {
  static ClassFactory control(&ControlObject::create);
  static ClassFactory page(&CVantoraOcxPropPage::create);
  // Returned without AddRef: the module is not locked until the caller takes a reference.
  if (IsEqualCLSID(clsid, CLSID_VantoraOcx)) return &control;
  if (IsEqualCLSID(clsid, CLSID_VantoraOcxPropPage)) return &page;
  return nullptr;
}

}  // namespace vx::activex
