// IViewObject2: the control draws nothing; its extent is the one set through IOleObject.
#include "control/activex/control_object.h"

namespace vx::activex {

// Touches no device context and only checks the request. Null bounds pass only while window_ is
// set.
STDMETHODIMP ControlObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC,
                                 LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                 ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!bounds && !window_) return E_INVALIDARG;
  return S_OK;
}

STDMETHODIMP ControlObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                        LOGPALETTE** colors) {
  if (!colors) return E_POINTER;
  *colors = nullptr;
  return S_FALSE;  // no particular colours
}

// The key is zeroed before the refusal, so a caller that ignores the result does not keep a stray
// one.
STDMETHODIMP ControlObject::Freeze(DWORD, LONG, void*, DWORD* freeze) {
  if (freeze) *freeze = 0;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::Unfreeze(DWORD) { return E_NOTIMPL; }

// There is one slot: a new sink replaces the earlier one, and a null sink ends the connection.
STDMETHODIMP ControlObject::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  view_sink_ = win32::ComPtr<IAdviseSink>(sink);
  view_sink_aspects_ = aspects;
  view_sink_flags_ = flags;
  return S_OK;
}

STDMETHODIMP ControlObject::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects) *aspects = view_sink_aspects_;
  if (flags) *flags = view_sink_flags_;
  // The temporary copy holds its own reference and detach gives it to the caller, so view_sink_
  // keeps the stored one.
  if (sink) *sink = win32::ComPtr<IAdviseSink>(view_sink_).detach();
  return S_OK;
}

STDMETHODIMP ControlObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  if (!size) return E_POINTER;
  // A refused aspect returns before the write, so the caller's size stays as it was.
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = extent_;
  return S_OK;
}

}  // namespace vx::activex
