// IObjectSafety. The control starts programs, closes browser windows and writes files, so it
// tells a browser it is safe to script and to initialise only on the menu's own pages: a page
// from a file, or from the café server, this machine or a loopback address over http or
// https. Any other page is refused (E_FAIL) and the browser neither scripts nor initialises
// the control. The page is the one of the client site, which the container sets first.
#include <string>

#include "control/activex/control_object.h"
#include "control/activex/guids.h"
#include "control/activex/site_url.h"
#include "control/page_url.h"
#include "platform/win32/com/com_owners.h"
#include "probes/probes.h"

namespace vx::activex {
namespace {

// The option an interface can be made safe for, 0 for an interface the control does not have.
DWORD safety_option_of(REFIID iid) {
  if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, DIID__DVantoraOcx)) {
    return INTERFACESAFE_FOR_UNTRUSTED_CALLER;
  }
  if (IsEqualIID(iid, IID_IPersistStreamInit) || IsEqualIID(iid, IID_IPersistPropertyBag)) {
    return INTERFACESAFE_FOR_UNTRUSTED_DATA;
  }
  return 0;
}

// The URL with its ASCII characters as they are and every other character as a byte that no
// ASCII name matches; a code page's best-fit mapping could otherwise turn a look-alike into a
// letter of a trusted host name.
std::string ascii_url(const std::wstring& url) {
  std::string out;
  out.reserve(url.size());
  for (wchar_t c : url) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x80');
  return out;
}

}  // namespace

bool ControlObject::hosted_by_menu_page() {
  std::wstring url = page_url_of(client_site_.get());
  if (url.empty()) return false;
  ServerAddressBuffer server;
  if (GetServerAddress(server) != 0) server.clear();
  return IsMenuPageUrl(ascii_url(url), server.view());
}

STDMETHODIMP ControlObject::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                                      DWORD* enabled) {
  if (supported) *supported = 0;
  if (enabled) *enabled = 0;
  if (!supported || !enabled) return E_POINTER;
  return win32::guarded([&]() -> HRESULT {
    DWORD option = safety_option_of(iid);
    if (!option) return E_NOINTERFACE;
    if (!hosted_by_menu_page()) return E_FAIL;
    *supported = option;
    *enabled = option == INTERFACESAFE_FOR_UNTRUSTED_CALLER ? safe_for_caller_ : safe_for_data_;
    return S_OK;
  });
}

STDMETHODIMP ControlObject::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
  return win32::guarded([&]() -> HRESULT {
    DWORD option = safety_option_of(iid);
    if (!option) return E_NOINTERFACE;
    if (mask & ~option) return E_FAIL;  // an option this interface cannot give
    if (!hosted_by_menu_page()) return E_FAIL;
    DWORD& current =
        option == INTERFACESAFE_FOR_UNTRUSTED_CALLER ? safe_for_caller_ : safe_for_data_;
    current = (current & ~mask) | (enabled & mask);
    return S_OK;
  });
}

}  // namespace vx::activex
