// The machine's browser windows: the shell-window collection, the web browser of each entry
// and its HTML document. Each call answers the platform's HRESULT unchanged. The objects
// belong to the thread that opened the collection (its COM apartment) and release their
// interfaces when they go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vx {

using HResult = std::int32_t;

namespace hr {
constexpr HResult kOk = 0;
constexpr HResult kFalse = 1;
constexpr HResult kNotImplemented = static_cast<HResult>(0x80004001);
constexpr HResult kNoInterface = static_cast<HResult>(0x80004002);
constexpr HResult kFail = static_cast<HResult>(0x80004005);
constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154);
constexpr bool failed(HResult h) { return h < 0; }
}  // namespace hr

// The HTML document a browser shows (IHTMLDocument2).
class HtmlDocument {
 public:
  virtual ~HtmlDocument() = default;
  // The title in the ANSI code page; *has_title is false when the document gives none.
  virtual HResult title(std::string* title, bool* has_title) = 0;
  virtual HResult set_title(const std::string& title) = 0;
};

// One browser of the collection (IWebBrowser2).
class BrowserWindow {
 public:
  virtual ~BrowserWindow() = default;
  // Its current document as an HTML document. kNoInterface when the document is not one
  // (a folder view); success with none when the browser holds no document.
  virtual HResult html_document(std::unique_ptr<HtmlDocument>* document) = 0;
  virtual HResult refresh() = 0;
  virtual HResult quit() = 0;
  virtual HResult set_status_bar(bool on) = 0;
  virtual HResult set_tool_bar(bool on) = 0;
  virtual HResult set_menu_bar(bool on) = 0;
  virtual HResult set_visible(bool on) = 0;
  virtual HResult set_full_screen(bool on) = 0;
};

// The shell-window collection (IShellWindows).
class ShellWindowList {
 public:
  virtual ~ShellWindowList() = default;
  virtual HResult count(long* count) = 0;
  // The entry at `index` as a browser. kNoInterface when the entry is no browser; success
  // with none when there is no entry at that index.
  virtual HResult item(long index, std::unique_ptr<BrowserWindow>* browser) = 0;
};

class BrowserPort {
 public:
  virtual ~BrowserPort() = default;
  // Creates the collection (in any server context) and makes it run. COM must be initialised
  // on the calling thread.
  virtual HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) = 0;
};

}  // namespace vx
