/*
 * Runs the dialog window of a property page for the frame that hosts it. The frame obtains the
 * page through create, gives it a site and objects, and calls Activate to make the window. Show
 * and Move need that window and fail without it; Deactivate destroys it, after which Activate may
 * be called again. The state they share is window_, null whenever the page is not active. The
 * objects are held but not read.
 */
#include "control/activex/property_page.h"

#include "control/activex/module.h"
#include "platform/win32/com/com_owners.h"
#include "resources/resource.h"

namespace vx::activex {
namespace {

// TRUE for WM_INITDIALOG lets the system give the focus to the default control; FALSE leaves other
// messages to the dialog's default handling.
INT_PTR CALLBACK page_proc(HWND, UINT message, WPARAM, LPARAM) {
  // The page has no fields and its button no handler.
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

HWND create_page_window(HWND parent) {
  return CreateDialogParamW(module_instance(), MAKEINTRESOURCEW(IDD_PROPPAGE_VANTORAOCX), parent,
                            page_proc, 0);
}

}  // namespace

HRESULT CVantoraOcxPropPage::create(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return win32::guarded([&] { return win32::hand_out_new(new CVantoraOcxPropPage, iid, out); });
}

// The page may be released without Deactivate, so a remaining window is destroyed here. The
// ModuleObject base is destroyed last, so the module counts as in use until the window and the
// references are gone.
CVantoraOcxPropPage::~CVantoraOcxPropPage() {
  if (window_) DestroyWindow(window_);
  objects_.clear();
  site_.reset();
}

STDMETHODIMP CVantoraOcxPropPage::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage)) {
    *out = static_cast<IPropertyPage*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP CVantoraOcxPropPage::SetPageSite(IPropertyPageSite* site) {
  site_ = win32::ComPtr<IPropertyPageSite>(site);
  return S_OK;
}

STDMETHODIMP CVantoraOcxPropPage::Activate(HWND parent, LPCRECT rect, BOOL) {
  // A second Activate without Deactivate is refused, as it would overwrite the handle of the first
  // window.
  if (window_) return E_UNEXPECTED;
  window_ = create_page_window(parent);
  if (!window_) return E_FAIL;
  if (rect) Move(rect);
  return S_OK;
}

STDMETHODIMP CVantoraOcxPropPage::Deactivate() {
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  return S_OK;
}

STDMETHODIMP CVantoraOcxPropPage::GetPageInfo(PROPPAGEINFO* info) {
  if (!info) return E_POINTER;
  return win32::guarded([&]() -> HRESULT {
    // The size is the dialog's in pixels, measured on a hidden window when the page has none.
    HWND measured = window_ ? window_ : create_page_window(GetDesktopWindow());
    if (!measured) return E_FAIL;
    RECT r = {};
    GetWindowRect(measured, &r);
    // Only the temporary window is destroyed, and before the title is allocated, so a failed
    // allocation leaves no window behind.
    if (measured != window_) DestroyWindow(measured);
    info->cb = sizeof *info;
    // The frame takes over this task memory and frees it.
    info->pszTitle = win32::task_string(module_string(IDS_VANTORAOCX_PPG_CAPTION)).detach();
    if (!info->pszTitle) return E_OUTOFMEMORY;
    // Width and height are differences of screen edges: left 100 and right 350 give 250.
    info->size = {r.right - r.left, r.bottom - r.top};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  });
}

STDMETHODIMP CVantoraOcxPropPage::SetObjects(ULONG count, IUnknown** objects) {
  if (count > 0 && !objects) return E_POINTER;
  return win32::guarded([&] {
    // Each call replaces the whole set. A count of 0, for which a null array is allowed, just
    // releases the objects held.
    objects_.clear();
    for (ULONG i = 0; i < count; ++i) objects_.emplace_back(objects[i]);
    return S_OK;
  });
}

STDMETHODIMP CVantoraOcxPropPage::Show(UINT command) {
  if (!window_) return E_UNEXPECTED;
  ShowWindow(window_, command);
  return S_OK;
}

STDMETHODIMP CVantoraOcxPropPage::Move(LPCRECT rect) {
  if (!rect) return E_POINTER;
  if (!window_) return E_UNEXPECTED;
  MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
             TRUE);
  return S_OK;
}

STDMETHODIMP CVantoraOcxPropPage::IsPageDirty() { return S_FALSE; }

STDMETHODIMP CVantoraOcxPropPage::Apply() { return S_OK; }

STDMETHODIMP CVantoraOcxPropPage::Help(LPCOLESTR) { return E_NOTIMPL; }

STDMETHODIMP CVantoraOcxPropPage::TranslateAccelerator(MSG* msg) {
  if (!msg) return E_POINTER;
  // S_FALSE hands the message back to the frame, which may then treat it as its own key; this is
  // also the answer while there is no window.
  return window_ && IsDialogMessageW(window_, msg) ? S_OK : S_FALSE;
}

}  // namespace vx::activex
