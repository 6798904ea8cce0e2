// ISpecifyPropertyPages: the control's one property page.
#include "control/activex/control_object.h"
#include "control/activex/guids.h"

namespace vx::activex {

STDMETHODIMP ControlObject::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  pages->cElems = 0;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) return E_OUTOFMEMORY;
  pages->pElems[0] = CLSID_VantoraOcxPropPage;
  pages->cElems = 1;
  return S_OK;
}

}  // namespace vx::activex
