// The browser's questions to a control of a menu page's <object> tag: creates the control from
// the tag's classid, checks that it wants its client site before anything else, hands it the
// page's URL through that site (the container moniker, or with "document" the document's URL
// property), asks whether it is safe for scripting (on IDispatchEx, then IDispatch, as Internet
// Explorer asks) and for initialising, initialises it only where it is safe for that and
// scripts it only where it is safe for scripting: the page's two calls through IDispatch by
// name. Writes what happened to a report (UTF-8). It does not activate the control in a window.
//   pagehost.exe <classid attribute, "clsid:..."> <page URL> <report file> [document]
#include <windows.h>
// windows.h first: the other Windows headers build on it.
#include <dispex.h>
#include <objsafe.h>
#include <ocidl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "ocx_support.h"
#include "platform/win32/com/com_owners.h"

namespace {

using vx::test::Arg;

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::string hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// The call's string result, or its error.
std::string outcome(const vx::test::CallResult& r) {
  if (FAILED(r.hr)) return "error " + hex(r.hr);
  const VARIANT* v = r.value.get();
  if (v->vt != VT_BSTR) return "a value of type " + std::to_string(v->vt);
  return "\"" + utf8(v->bstrVal ? std::wstring(v->bstrVal, SysStringLen(v->bstrVal)) : L"") + "\"";
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 4 || argc > 5 || (argc == 5 && lstrcmpW(argv[4], L"document") != 0)) {
    std::fprintf(stderr, "usage: pagehost <classid> <page URL> <report file> [document]\n");
    return 2;
  }
  const auto source = argc == 5 ? vx::test::TestClientSite::Source::kDocument
                                : vx::test::TestClientSite::Source::kMoniker;
  FILE* report = _wfopen(argv[3], L"wb");
  if (!report) return 2;
  auto say = [&](const std::string& line) { std::fprintf(report, "%s\n", line.c_str()); };

  std::wstring classid = argv[1];
  CLSID clsid;
  if (classid.size() <= 6 ||
      CompareStringOrdinal(classid.c_str(), 6, L"clsid:", 6, TRUE) != CSTR_EQUAL ||
      FAILED(CLSIDFromString((L"{" + classid.substr(6) + L"}").c_str(), &clsid))) {
    say("no class id in " + utf8(classid));
    std::fclose(report);
    return 1;
  }
  // The page's thread is a single-threaded apartment, as a browser's is.
  vx::win32::ComInitialization com(COINIT_APARTMENTTHREADED);
  vx::win32::ComPtr<IOleObject> ole;
  HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, ole.put_void());
  if (FAILED(hr)) {
    say("the control is not created: " + hex(hr));
    std::fclose(report);
    return 1;
  }
  say("control created");
  DWORD misc = 0;
  ole->GetMiscStatus(DVASPECT_CONTENT, &misc);
  say(std::string("client site first: ") + (misc & OLEMISC_SETCLIENTSITEFIRST ? "yes" : "no"));
  auto site = vx::win32::make_com_object<vx::test::TestClientSite>(argv[2], source);
  ole->SetClientSite(site.get());

  // What a browser asks before it scripts the object or hands it the tag's parameters.
  auto safety = vx::test::query<IObjectSafety>(ole.get(), IID_IObjectSafety);
  auto make_safe = [&](REFIID iid, DWORD option) {
    return SUCCEEDED(safety->SetInterfaceSafetyOptions(iid, option, option));
  };
  bool scripting = false, initialising = false;
  if (safety) {
    HRESULT ex =
        safety->SetInterfaceSafetyOptions(__uuidof(IDispatchEx), INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                          INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    scripting = SUCCEEDED(ex) || (ex == E_NOINTERFACE &&
                                  make_safe(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER));
    initialising = make_safe(IID_IPersistPropertyBag, INTERFACESAFE_FOR_UNTRUSTED_DATA);
  }
  say(std::string("safe for scripting: ") + (scripting ? "yes" : "no"));
  say(std::string("safe for initialising: ") + (initialising ? "yes" : "no"));
  if (initialising) {
    // The tag has no <param>: the browser initialises the control anew.
    auto bag = vx::test::query<IPersistPropertyBag>(ole.get(), IID_IPersistPropertyBag);
    say("initialised: " + std::string(bag && SUCCEEDED(bag->InitNew()) ? "yes" : "no"));
  }
  if (scripting) {
    auto dispatch = vx::test::query<IDispatch>(ole.get(), IID_IDispatch);
    // "客户端", the client page's role.
    const wchar_t role[] = L"\u5BA2\u6237\u7AEF";
    say("KVIO_ISServerOrClient = " +
        outcome(vx::test::call(dispatch.get(), L"KVIO_ISServerOrClient", {Arg(role)})));
    say("KVIO_GetHttpString(2) = " +
        outcome(vx::test::call(dispatch.get(), L"KVIO_GetHttpString", {Arg(2)})));
  } else {
    say("not scripted");
  }
  ole->SetClientSite(nullptr);
  ole->Close(OLECLOSE_NOSAVE);
  ole.reset();
  std::fclose(report);
  return 0;
}
