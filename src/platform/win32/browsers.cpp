/*
 * Reaches the open shell and browser windows through COM automation. A call to open_shell_windows
 * yields a list, the list yields a window by index, and the window yields its HTML document, each
 * wrapper holding its own counted reference, so a later object outlives the one it came from. Out
 * parameters are emptied before any COM call, so a failure leaves no stale object behind. COM must
 * already be initialised on the calling thread.
 */
#include "platform/browsers.h"

#include <windows.h>
// windows.h first: the OLE and shell headers build on it.
#include <exdisp.h>
#include <mshtml.h>
#include <ole2.h>

#include <string>

#include "platform/text.h"
#include "platform/win32/com/com_owners.h"

namespace vx::win32 {

class Browsers final : public BrowserPort {
 public:
  HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) override;
};
namespace {

// Automation's true is -1 (all bits set), not 1, so a C++ bool is mapped explicitly.
VARIANT_BOOL vbool(bool on) { return on ? VARIANT_TRUE : VARIANT_FALSE; }

class Document final : public HtmlDocument {
 public:
  explicit Document(ComPtr<IHTMLDocument2> doc) : doc_(std::move(doc)) {}

  HResult title(std::string* title, bool* has_title) override {
    Bstr text;
    HRESULT h = doc_->get_title(text.put());
    *has_title = SUCCEEDED(h) && text;
    title->clear();
    if (*has_title) {
      std::wstring_view w = text.view();
      *title = text::from_utf16(
          std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
    }
    return h;
  }

  HResult set_title(const std::string& title) override {
    std::u16string w = text::to_utf16(title);
    // The casts rely on wchar_t being 16 bits wide on Windows, the same as char16_t. The length is
    // passed along, so zeros inside the title survive.
    Bstr text(std::wstring_view(reinterpret_cast<const wchar_t*>(w.data()), w.size()));
    if (!text) return E_OUTOFMEMORY;
    return doc_->put_title(text.get());
  }

 private:
  ComPtr<IHTMLDocument2> doc_;
};

class Browser final : public BrowserWindow {
 public:
  explicit Browser(ComPtr<IWebBrowser2> browser) : browser_(std::move(browser)) {}

  HResult html_document(std::unique_ptr<HtmlDocument>* document) override {
    document->reset();
    ComPtr<IDispatch> disp;
    HRESULT h = browser_->get_Document(disp.put());
    // Success with no object is passed on as it is, so callers must test the pointer as well as
    // the result.
    if (FAILED(h) || !disp) return h;
    ComPtr<IHTMLDocument2> doc;
    h = disp->QueryInterface(IID_IHTMLDocument2, doc.put_void());
    if (FAILED(h)) return h;
    if (!doc) return E_NOINTERFACE;
    *document = std::make_unique<Document>(std::move(doc));
    return h;
  }

  HResult refresh() override { return browser_->Refresh(); }
  HResult quit() override { return browser_->Quit(); }
  HResult set_status_bar(bool on) override { return browser_->put_StatusBar(vbool(on)); }
  // This property takes a plain int where its neighbours take a VARIANT_BOOL, hence 1 and not -1.
  HResult set_tool_bar(bool on) override { return browser_->put_ToolBar(on ? 1 : 0); }
  HResult set_menu_bar(bool on) override { return browser_->put_MenuBar(vbool(on)); }
  HResult set_visible(bool on) override { return browser_->put_Visible(vbool(on)); }
  HResult set_full_screen(bool on) override { return browser_->put_FullScreen(vbool(on)); }

 private:
  ComPtr<IWebBrowser2> browser_;
};

class Windows final : public ShellWindowList {
 public:
  explicit Windows(ComPtr<IShellWindows> windows) : windows_(std::move(windows)) {}

  HResult count(long* count) override { return windows_->get_Count(count); }

  HResult item(long index, std::unique_ptr<BrowserWindow>* browser) override {
    browser->reset();
    Variant at;
    // The index travels as a 32-bit integer variant, which owns nothing, so passing it by value is
    // enough.
    at->vt = VT_I4;
    at->lVal = index;
    ComPtr<IDispatch> disp;
    HRESULT h = windows_->Item(*at.get(), disp.put());
    if (FAILED(h) || !disp) return h;
    ComPtr<IWebBrowser2> web;
    h = disp->QueryInterface(IID_IWebBrowser2, web.put_void());
    if (FAILED(h)) return h;
    if (!web) return E_NOINTERFACE;
    *browser = std::make_unique<Browser>(std::move(web));
    return h;
  }

 private:
  ComPtr<IShellWindows> windows_;
};

}  // namespace

HResult Browsers::open_shell_windows(std::unique_ptr<ShellWindowList>* windows) {
  windows->reset();
  return guarded([&]() -> HRESULT {
    ComPtr<IShellWindows> shell;
    HRESULT h = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                 shell.put_void());
    if (FAILED(h)) return h;
    // Puts the object into the running state before the list is handed out.
    h = OleRun(shell.get());
    if (FAILED(h)) return h;
    *windows = std::make_unique<Windows>(std::move(shell));
    return h;
  });
}

}  // namespace vx::win32

namespace vx::native {

BrowserPort& browsers() {
  static win32::Browsers port;
  return port;
}

}  // namespace vx::native
