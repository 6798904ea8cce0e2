// IProvideClassInfo2: the control class's description from the module's type library, and
// the identifier of its (empty) event interface.
#include "control/activex/control_object.h"
#include "control/activex/guids.h"
#include "control/activex/type_library.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {

STDMETHODIMP ControlObject::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return win32::guarded([&] { return module_type_info(CLSID_VantoraOcx, info); });
}

STDMETHODIMP ControlObject::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = DIID__DVantoraOcxEvents;
  return S_OK;
}

}  // namespace vx::activex
