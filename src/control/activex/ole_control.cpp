// IOleControl: the control has no mnemonics, ambient properties it reads or events to freeze.
#include "control/activex/control_object.h"

namespace vx::activex {

STDMETHODIMP ControlObject::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  if (info->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP ControlObject::OnMnemonic(MSG*) { return E_NOTIMPL; }

STDMETHODIMP ControlObject::OnAmbientPropertyChange(DISPID) { return S_OK; }

STDMETHODIMP ControlObject::FreezeEvents(BOOL) { return S_OK; }

}  // namespace vx::activex
