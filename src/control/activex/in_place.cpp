// In-place activation: the control's window inside the container's, IOleWindow and
// IOleInPlaceObject. The control is inside-out and has no user interface to activate.
#include "control/activex/control_object.h"
#include "control/activex/control_window.h"

namespace vx::activex {

// Activates in the order OLE expects: ask the site, announce the activation, fetch the parent and
// rectangle, create the window. An existing window is merely shown again. After OnInPlaceActivate
// succeeds, each failure path must call OnInPlaceDeactivate to balance it.
HRESULT ControlObject::in_place_activate() {
  if (window_) {
    ShowWindow(window_, SW_SHOW);
    return S_OK;
  }
  if (!client_site_) return E_UNEXPECTED;
  auto site = client_site_.query<IOleInPlaceSite>(IID_IOleInPlaceSite);
  if (!site) return E_NOINTERFACE;
  // S_FALSE is a refusal although it is a success code, so the test is against S_OK and not
  // FAILED.
  if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
  HRESULT hr = site->OnInPlaceActivate();
  if (FAILED(hr)) return hr;

  HWND parent = nullptr;
  // GetWindowContext hands out references to both of these; the local owners release them on
  // return.
  win32::ComPtr<IOleInPlaceFrame> frame;
  win32::ComPtr<IOleInPlaceUIWindow> document;
  RECT position = {}, clip = {};
  OLEINPLACEFRAMEINFO frame_info = {};
  frame_info.cb = sizeof frame_info;
  if (FAILED(site->GetWindow(&parent)) ||
      FAILED(site->GetWindowContext(frame.put(), document.put(), &position, &clip, &frame_info))) {
    site->OnInPlaceDeactivate();
    return E_FAIL;
  }
  window_ = create_control_window(parent, position);
  if (!window_) {
    site->OnInPlaceDeactivate();
    return E_FAIL;
  }
  position_ = position;
  // The site is kept only after full success, so in_place_deactivate never notifies one whose
  // activation was already undone.
  in_place_site_ = site;
  return S_OK;
}

// May be called when nothing is active. The members are emptied before the site is told, so a
// nested call from the container finds nothing left to undo.
void ControlObject::in_place_deactivate() {
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  if (win32::ComPtr<IOleInPlaceSite> site = std::move(in_place_site_)) site->OnInPlaceDeactivate();
}

STDMETHODIMP ControlObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP ControlObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP ControlObject::InPlaceDeactivate() {
  win32::ComPtr<IOleObject> hold(this);  // the site is told of it and may let go of the control
  in_place_deactivate();
  return S_OK;
}

STDMETHODIMP ControlObject::UIDeactivate() { return S_OK; }

// The clip rectangle is ignored. The position is stored even without a window; with one, edges
// become a size: top 20 and bottom 220 give a height of 200.
STDMETHODIMP ControlObject::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  position_ = *position;
  if (window_) {
    MoveWindow(window_, position->left, position->top, position->right - position->left,
               position->bottom - position->top, TRUE);
  }
  return S_OK;
}

STDMETHODIMP ControlObject::ReactivateAndUndo() { return E_NOTIMPL; }

}  // namespace vx::activex
