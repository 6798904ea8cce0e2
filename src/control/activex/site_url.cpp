/*
 * Reads a page address from a control's client site over two COM routes, the second tried only
 * when the first gives an empty string. A failure on either route becomes an empty string, so
 * callers never see an HRESULT.
 */
#include "control/activex/site_url.h"

#include "platform/win32/com/com_owners.h"

namespace vx::activex {
namespace {

std::wstring moniker_url(IOleClientSite* site) {
  win32::ComPtr<IMoniker> moniker;
  // ONLYIFTHERE asks only for a moniker that already exists, so the query does not make the
  // container assign one. Success with a null pointer counts as having none.
  if (FAILED(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, moniker.put())) ||
      !moniker) {
    return std::wstring();
  }
  win32::ComPtr<IBindCtx> context;
  if (FAILED(CreateBindCtx(0, context.put()))) return std::wstring();
  win32::CoTaskPtr<wchar_t> name;
  if (FAILED(moniker->GetDisplayName(context.get(), nullptr, name.put())) || !name.get()) {
    return std::wstring();
  }
  return name.get();
}

std::wstring document_url(IOleClientSite* site) {
  win32::ComPtr<IOleContainer> container;
  if (FAILED(site->GetContainer(container.put())) || !container) return std::wstring();
  auto document = container.query<IDispatch>(IID_IDispatch);
  if (!document) return std::wstring();
  LPOLESTR name = const_cast<LPOLESTR>(L"URL");
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(document->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) {
    return std::wstring();
  }
  DISPPARAMS none = {};
  win32::Variant url;
  // Only a plain VT_BSTR is accepted; a value of another type is not converted.
  if (FAILED(document->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                              url.get(), nullptr, nullptr)) ||
      url->vt != VT_BSTR || !url->bstrVal) {
    return std::wstring();
  }
  // Copying by the stored length keeps characters after an embedded null.
  return std::wstring(url->bstrVal, SysStringLen(url->bstrVal));
}

}  // namespace

std::wstring page_url_of(IOleClientSite* site) {
  if (!site) return std::wstring();
  std::wstring url = moniker_url(site);
  if (url.empty()) url = document_url(site);
  return url;
}

}  // namespace vx::activex
