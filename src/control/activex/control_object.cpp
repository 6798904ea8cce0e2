/*
 * Builds, identifies and tears down the COM object, and serves the plain control when that needs a
 * window, a new size or a dialog. The constructor makes the CVantoraOcxCtrl and hands it a pointer
 * back to this object, so requests return through the ControlHost methods. Those work on the
 * window, position, extent and site members that in-place activation also uses; a null `window_`
 * means there is no active window.
 */
#include "control/activex/control_object.h"

#include "control/activex/dialogs.h"
#include "control/activex/guids.h"
#include "control/activex/module.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {

HRESULT ControlObject::create(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The constructor allocates and may throw, so the whole creation runs inside the guard and a
  // failure comes back as an HRESULT.
  return win32::guarded([&] { return win32::hand_out_new(new ControlObject, iid, out); });
}

ControlObject::ControlObject() : ctrl_(std::make_unique<CVantoraOcxCtrl>()) {
  ctrl_->set_host(this);
}

// Deactivation comes first, because it destroys the window and calls the container while the sites
// and the plain control still exist.
ControlObject::~ControlObject() {
  in_place_deactivate();
  release_site();
  advise_holder_.reset();
  view_sink_.reset();
  // The plain control goes last: its destruction may undo the thread's COM initialisation.
  ctrl_.reset();
}

STDMETHODIMP ControlObject::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown is always answered with the IDispatch base. COM compares IUnknown pointers to tell
  // objects apart, and each interface base here has a different address, so this choice must stay
  // the same for every query.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
      IsEqualIID(iid, DIID__DVantoraOcx)) {
    *out = static_cast<IDispatch*>(this);
  } else if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2)) {
    *out = static_cast<IProvideClassInfo2*>(this);
  } else if (IsEqualIID(iid, IID_IOleObject)) {
    *out = static_cast<IOleObject*>(this);
  } else if (IsEqualIID(iid, IID_IOleControl)) {
    *out = static_cast<IOleControl*>(this);
  } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
    *out = static_cast<IOleInPlaceObject*>(this);
  } else if (IsEqualIID(iid, IID_IViewObject) || IsEqualIID(iid, IID_IViewObject2)) {
    *out = static_cast<IViewObject2*>(this);
  } else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
    *out = static_cast<IPersistStreamInit*>(this);
  } else if (IsEqualIID(iid, IID_IPersistPropertyBag)) {
    *out = static_cast<IPersistPropertyBag*>(this);
  } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
    *out = static_cast<IConnectionPointContainer*>(this);
  } else if (IsEqualIID(iid, IID_ISpecifyPropertyPages)) {
    *out = static_cast<ISpecifyPropertyPages*>(this);
  } else if (IsEqualIID(iid, IID_IObjectSafety)) {
    *out = static_cast<IObjectSafety*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

WindowHandle ControlObject::control_window() { return reinterpret_cast<WindowHandle>(window_); }

void ControlObject::set_control_size(long cx, long cy) {
  // The extent is kept in HIMETRIC, as containers exchange it.
  HDC screen = GetDC(nullptr);
  int dpi_x = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  int dpi_y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  // An inch is 2540 HIMETRIC units: at 96 dpi, 200 pixels give 200 * 2540 / 96 = 5291.67, which
  // MulDiv rounds to 5292.
  extent_.cx = MulDiv(cx, 2540, dpi_x);
  extent_.cy = MulDiv(cy, 2540, dpi_y);
  // `position_` is not changed here. An in-place container that agrees calls SetObjectRects, which
  // stores the rectangle and moves the window; without an in-place site the client site is asked
  // for a new layout instead.
  if (in_place_site_) {
    RECT wanted = {position_.left, position_.top, position_.left + cx, position_.top + cy};
    // A container that will not place the control anew leaves it where it is.
    in_place_site_->OnPosRectChange(&wanted);
  } else if (client_site_) {
    client_site_->RequestNewObjectLayout();
  }
  if (view_sink_) view_sink_->OnViewChange(DVASPECT_CONTENT, -1);
}

// The dialog is owned by the control's window; while that is null it runs without an owner.
bool ControlObject::run_modal_dialog(int template_id) {
  return run_module_dialog(template_id, window_);
}

}  // namespace vx::activex
