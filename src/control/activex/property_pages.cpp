// ISpecifyPropertyPages: the control's one property page.
#include "control/activex/control_object.h"
#include "control/activex/guids.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {

STDMETHODIMP ControlObject::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  pages->cElems = 0;
  pages->pElems = nullptr;
  auto list = win32::CoTaskPtr<GUID>::allocate(1);
  if (!list) return E_OUTOFMEMORY;
  list.get()[0] = CLSID_VantoraOcxPropPage;
  pages->pElems = list.detach();  // the caller frees it
  pages->cElems = 1;
  return S_OK;
}

}  // namespace vx::activex
