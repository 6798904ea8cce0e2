// IOleObject: siting, verbs, extent, advise connections and the miscellaneous status. The
// container sets the client site first (OLEMISC_SETCLIENTSITEFIRST); the page's URL for
// IObjectSafety comes from that site.
#include <string>

#include "control/activex/control_object.h"
#include "control/activex/guids.h"
#include "control/activex/module.h"
#include "platform/win32/com/com_owners.h"
#include "resources/resource.h"

namespace vx::activex {

// Both sites go together, as the in-place site belongs to the client site. SetClientSite calls
// this after in_place_deactivate, never before it.
void ControlObject::release_site() {
  in_place_site_.reset();
  client_site_.reset();
}

STDMETHODIMP ControlObject::SetClientSite(IOleClientSite* site) {
  // The container may let go of the control while it is told of the deactivation.
  win32::ComPtr<IOleObject> hold(this);
  // The deactivation comes first because the container is told of it through the sites that
  // release_site then drops.
  in_place_deactivate();
  release_site();
  // Only a null site clears the two sinks. A move from one site straight to another keeps the
  // advise connections.
  if (!site) {
    // Leaving the container: drop every reference that may lead back to it.
    advise_holder_.reset();
    view_sink_.reset();
  }
  client_site_ = win32::ComPtr<IOleClientSite>(site);
  return S_OK;
}

// The caller gets a reference of its own: the temporary copy of client_site_ is detached into
// *site, so the member keeps its hold. With no site set the answer is S_OK and null.
STDMETHODIMP ControlObject::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = win32::ComPtr<IOleClientSite>(client_site_).detach();
  return S_OK;
}

STDMETHODIMP ControlObject::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

// The save option is ignored and nothing is written. The client site stays held after the close;
// SetClientSite lets go of it.
STDMETHODIMP ControlObject::Close(DWORD) {
  win32::ComPtr<IOleObject> hold(this);  // as in SetClientSite
  in_place_deactivate();
  if (advise_holder_) advise_holder_->SendOnClose();
  return S_OK;
}

STDMETHODIMP ControlObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

// The out pointer is cleared even though the call fails, since COM callers and marshaling code
// expect null there on failure. GetClipboardData does the same.
STDMETHODIMP ControlObject::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP ControlObject::GetClipboardData(DWORD, IDataObject** data) {
  if (!data) return E_POINTER;
  *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::DoVerb(LONG verb, LPMSG, IOleClientSite* active_site, LONG, HWND,
                                   LPCRECT position) {
  win32::ComPtr<IOleObject> hold(this);  // the site is called while the control activates
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE: {
      // A site passed with the verb is taken only when none is set. One set earlier stays, and
      // with it the page that hosted_by_menu_page judges.
      if (!client_site_ && active_site) client_site_ = win32::ComPtr<IOleClientSite>(active_site);
      HRESULT hr = in_place_activate();
      // The same rectangle serves as position and as clip, so the control is not clipped within
      // it. The result of the move is dropped; the caller learns only whether the activation
      // worked.
      if (SUCCEEDED(hr) && position) SetObjectRects(position, position);
      return hr;
    }
    // Hiding does not deactivate: the window and the sites remain. Without a window there is
    // nothing to hide and the verb still succeeds.
    case OLEIVERB_HIDE:
      if (window_) ShowWindow(window_, SW_HIDE);
      return S_OK;
    case OLEIVERB_PROPERTIES: {
      // The property frame with the control's one page, owned by the control's window.
      IUnknown* self = static_cast<IDispatch*>(this);
      CLSID page = CLSID_VantoraOcxPropPage;
      // The frame is modal, so this call lasts until the user closes it, and hold keeps the
      // control alive meanwhile. Before the first activation window_ is null and the frame has no
      // owner.
      return OleCreatePropertyFrame(window_, 0, 0, L"VantoraOcx Control", 1, &self, 1, &page,
                                    GetUserDefaultLCID(), 0, nullptr);
    }
    default:
      // Negative numbers are OLE's own verbs, so OLEIVERB_OPEN (-2) gives E_NOTIMPL. An unknown
      // positive verb such as 3 gives OLEOBJ_S_INVALIDVERB, which is a success code.
      return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
  }
}

// The list comes from the registry entry of the class, not from the switch in DoVerb; a case added
// there does not appear here by itself.
STDMETHODIMP ControlObject::EnumVerbs(IEnumOLEVERB** verbs) {
  if (!verbs) return E_POINTER;
  *verbs = nullptr;
  return OleRegEnumVerbs(CLSID_VantoraOcx, verbs);
}

STDMETHODIMP ControlObject::Update() { return S_OK; }

STDMETHODIMP ControlObject::IsUpToDate() { return S_OK; }

STDMETHODIMP ControlObject::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_VantoraOcx;
  return S_OK;
}

STDMETHODIMP ControlObject::GetUserType(DWORD, LPOLESTR* type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  return win32::guarded([&]() -> HRESULT {
    // String 1 of the module: the control's type name.
    std::wstring name = module_string(IDS_VANTORAOCX);
    // With no string in the module, the name registered for the class is used instead. Either way
    // the caller frees the text with CoTaskMemFree.
    if (name.empty()) return OleRegGetUserType(CLSID_VantoraOcx, USERCLASSTYPE_FULL, type);
    *type = win32::task_string(name).detach();
    return *type ? S_OK : E_OUTOFMEMORY;
  });
}

// Stores the size without moving or resizing the window. The value is the one GetExtent returns
// and both forms of Save write.
STDMETHODIMP ControlObject::SetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  extent_ = *size;
  return S_OK;
}

STDMETHODIMP ControlObject::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = extent_;
  return S_OK;
}

// The holder is made with the first connection. As SetClientSite(nullptr) drops it, a connection
// number from before then gets OLE_E_NOCONNECTION from Unadvise until a new holder exists.
STDMETHODIMP ControlObject::Advise(IAdviseSink* sink, DWORD* connection) {
  if (connection) *connection = 0;
  if (!sink || !connection) return E_POINTER;
  if (!advise_holder_) {
    HRESULT hr = CreateOleAdviseHolder(advise_holder_.put());
    if (FAILED(hr)) return hr;
  }
  return advise_holder_->Advise(sink, connection);
}

STDMETHODIMP ControlObject::Unadvise(DWORD connection) {
  if (!advise_holder_) return OLE_E_NOCONNECTION;
  return advise_holder_->Unadvise(connection);
}

STDMETHODIMP ControlObject::EnumAdvise(IEnumSTATDATA** advise) {
  if (!advise) return E_POINTER;
  *advise = nullptr;
  if (!advise_holder_) return E_FAIL;
  return advise_holder_->EnumAdvise(advise);
}

// The aspect is ignored. The same constant is written to the registry by write_control_class, so
// both sources give a container one answer.
STDMETHODIMP ControlObject::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

STDMETHODIMP ControlObject::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

}  // namespace vx::activex
