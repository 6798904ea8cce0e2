// A stand-in for the shell-window collection (CLSID_ShellWindows) as an in-process COM server.
// Registered in a test prefix's machine classes in place of Wine's own, it presents the browser
// windows that a state file describes, with HTML documents whose titles can be read and set.
// Every change goes back to the state file and is logged; any call can be made to fail.
//
// The files are named by the environment of the process that loads it:
//   VX_FAKESHELL_WINDOWS  the state file, GBK text, one line each:
//                           window <tab> id <tab> kind <tab> settings <tab> title
//                           fail <tab> call <tab> HRESULT in hex <tab> window id (0: any)
//                           slow <tab> call <tab> milliseconds: the call logs "begin <call>"
//                           and waits that long before it answers
//                         kind: browser, notitle (an HTML document without a title), folder
//                         (a document that is no HTML document), nodocument, other (no
//                         browser). settings: letters of what is on: s status bar, t toolbar,
//                         m menu bar, v visible, f full screen.
//                         call: create, count, item, document, title, settitle, refresh, quit,
//                         statusbar, toolbar, menubar, visible, fullscreen.
//   VX_FAKESHELL_LOG      the log, one line per change: "refresh 1", "quit 2",
//                         "title 1 <text>", "status_bar 1 off", "tool_bar 1 off",
//                         "menu_bar 1 off", "visible 1 on", "full_screen 1 on".
//   VX_FAKESHELL_IN_MEMORY  when set: the state file is read once, at the process's first call,
//                         and the changes stay in the process, neither written back nor
//                         logged; the collection then costs what an in-process one does, for
//                         timing what its callers do.
// A closed window leaves the collection at once, so later ones move to lower indexes.
#include <windows.h>
// windows.h first: the OLE and shell headers build on it.
#include <exdisp.h>
#include <mshtml.h>
#include <ole2.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/com/com_object.h"
#include "platform/win32/com/com_owners.h"

namespace {

using vx::win32::Bstr;
using vx::win32::ComObject;
using vx::win32::ComPtr;
using vx::win32::guarded;
using vx::win32::hand_out_new;

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// Counts a live object of the server for DllCanUnloadNow.
class Live {
 protected:
  Live() { ++g_objects; }
  ~Live() { --g_objects; }
};

std::string environment(const char* name) {
  char value[MAX_PATH * 2] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::wstring widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* w, UINT length) {
  if (!w || length == 0) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(length), s.data(), n, nullptr, nullptr);
  return s;
}

std::vector<std::string> split_tabs(const std::string& line, std::size_t fields) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (out.size() + 1 < fields) {
    std::size_t tab = line.find('\t', at);
    if (tab == std::string::npos) break;
    out.push_back(line.substr(at, tab - at));
    at = tab + 1;
  }
  out.push_back(line.substr(at));
  return out;
}

struct Window {
  int id = 0;
  std::string kind;
  std::string settings;
  std::string title;
};

struct Failure {
  std::string call;
  HRESULT hr = S_OK;
  int window = 0;
};

struct Delay {
  std::string call;
  DWORD milliseconds = 0;
};

bool in_memory() {
  static const bool on = !environment("VX_FAKESHELL_IN_MEMORY").empty();
  return on;
}

// The state of the in-memory mode and its lock (a thread may hold two states at once).
std::recursive_mutex g_memory_lock;

// The named mutex that keeps the state file whole between threads and processes; in memory,
// the process's own lock.
class StateLock {
 public:
  StateLock() {
    if (in_memory()) {
      g_memory_lock.lock();
      return;
    }
    mutex_ = CreateMutexA(nullptr, FALSE, "Local\\vx-fakeshell-state");
    if (mutex_) WaitForSingleObject(mutex_, INFINITE);
  }
  ~StateLock() {
    if (in_memory()) {
      g_memory_lock.unlock();
      return;
    }
    if (!mutex_) return;
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
  StateLock(const StateLock&) = delete;
  StateLock& operator=(const StateLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
};

// The state file, read when made and written back by save(), under the lock.
class State {
 public:
  State() : path_(environment("VX_FAKESHELL_WINDOWS")) {
    if (in_memory() && memory().loaded) {
      windows = memory().windows;
      failures = memory().failures;
      delays = memory().delays;
      return;
    }
    if (FILE* f = path_.empty() ? nullptr : std::fopen(path_.c_str(), "rb")) {
      std::string text;
      char buf[4096];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
      parse(text);
    }
    if (in_memory()) {
      memory().loaded = true;
      save();
    }
  }

  void save() const {
    if (in_memory()) {
      memory().windows = windows;
      memory().failures = failures;
      memory().delays = delays;
      return;
    }
    if (path_.empty()) return;
    std::string text;
    for (const Window& w : windows)
      text += "window\t" + std::to_string(w.id) + "\t" + w.kind + "\t" + w.settings + "\t" +
              w.title + "\n";
    for (const Failure& f : failures) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(f.hr));
      text += "fail\t" + f.call + "\t" + hex + "\t" + std::to_string(f.window) + "\n";
    }
    for (const Delay& d : delays)
      text += "slow\t" + d.call + "\t" + std::to_string(d.milliseconds) + "\n";
    if (FILE* out = std::fopen(path_.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), out);
      std::fclose(out);
    }
  }

  // The failure scripted for a call on a window; a call of the collection (window 0) fails
  // whatever window the failure names.
  HRESULT failure(const char* call, int window) const {
    for (const Failure& f : failures)
      if (f.call == call && (f.window == 0 || window == 0 || f.window == window)) return f.hr;
    return S_OK;
  }

  Window* find(int id) {
    for (Window& w : windows)
      if (w.id == id) return &w;
    return nullptr;
  }

  DWORD delay(const char* call) const {
    for (const Delay& d : delays)
      if (d.call == call) return d.milliseconds;
    return 0;
  }

  std::vector<Window> windows;
  std::vector<Failure> failures;
  std::vector<Delay> delays;

 private:
  struct Memory {
    bool loaded = false;
    std::vector<Window> windows;
    std::vector<Failure> failures;
    std::vector<Delay> delays;
  };
  static Memory& memory() {
    static Memory m;
    return m;
  }

  void parse(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> f = split_tabs(line, 5);
      if (f[0] == "window" && f.size() == 5) {
        windows.push_back(Window{std::atoi(f[1].c_str()), f[2], f[3], f[4]});
      } else if (f[0] == "slow" && f.size() >= 3) {
        delays.push_back(Delay{f[1], static_cast<DWORD>(std::strtoul(f[2].c_str(), nullptr, 10))});
      } else if (f[0] == "fail" && f.size() >= 3) {
        HRESULT hr = static_cast<HRESULT>(std::strtoul(f[2].c_str(), nullptr, 16));
        failures.push_back(Failure{f[1], hr, f.size() > 3 ? std::atoi(f[3].c_str()) : 0});
      }
    }
  }

  std::string path_;
  StateLock lock_;
};

void log_line(const std::string& line) {
  if (in_memory()) return;
  std::string path = environment("VX_FAKESHELL_LOG");
  if (path.empty()) return;
  if (FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

// A call made slow by the state file: it says so in the log, then waits outside the lock.
void slow_down(const char* call) {
  DWORD ms = State().delay(call);
  if (ms == 0) return;
  log_line(std::string("begin ") + call);
  Sleep(ms);
}

// IDispatch for objects that describe no type: scripts cannot call them, C++ callers can.
template <class Derived, class... Interfaces>
class Object : public ComObject<Derived, Interfaces...>, Live {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    return E_NOTIMPL;
  }
};

// The document of a folder window: a dispatch object and nothing more.
class FolderView final : public Object<FolderView, IDispatch> {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }

 private:
  friend ComObject;
  ~FolderView() = default;
};

class Document final : public Object<Document, IHTMLDocument2> {
 public:
  explicit Document(int id) : id_(id) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IHTMLDocument &&
        iid != IID_IHTMLDocument2)
      return E_NOINTERFACE;
    *out = static_cast<IHTMLDocument2*>(this);
    AddRef();
    return S_OK;
  }

  STDMETHODIMP get_title(BSTR* title) override {
    if (!title) return E_POINTER;
    *title = nullptr;
    return guarded([&]() -> HRESULT {
      State state;
      if (HRESULT hr = state.failure("title", id_)) return hr;
      Window* w = state.find(id_);
      if (!w) return E_FAIL;
      if (w->kind == "notitle") return S_OK;
      std::wstring text = widen(w->title);
      *title = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return *title ? S_OK : E_OUTOFMEMORY;
    });
  }

  STDMETHODIMP put_title(BSTR title) override {
    return guarded([&]() -> HRESULT {
      State state;
      if (HRESULT hr = state.failure("settitle", id_)) return hr;
      Window* w = state.find(id_);
      if (!w) return E_FAIL;
      w->title = narrow(title, SysStringLen(title));
      state.save();
      log_line("title " + std::to_string(id_) + " " + w->title);
      return S_OK;
    });
  }

#include "document_unused.inc"

 private:
  friend ComObject;
  ~Document() = default;
  int id_;
};

class Browser final : public Object<Browser, IWebBrowser2> {
 public:
  explicit Browser(int id) : id_(id) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IWebBrowser &&
        iid != IID_IWebBrowserApp && iid != IID_IWebBrowser2)
      return E_NOINTERFACE;
    *out = static_cast<IWebBrowser2*>(this);
    AddRef();
    return S_OK;
  }

  STDMETHODIMP get_Document(IDispatch** document) override {
    if (!document) return E_POINTER;
    *document = nullptr;
    return guarded([&]() -> HRESULT {
      State state;
      if (HRESULT hr = state.failure("document", id_)) return hr;
      Window* w = state.find(id_);
      if (!w) return E_FAIL;
      if (w->kind == "nodocument") return S_OK;
      if (w->kind == "folder") {
        *document = vx::win32::make_com_object<FolderView>().detach();
      } else {
        *document = vx::win32::make_com_object<Document>(id_).detach();
      }
      return S_OK;
    });
  }

  STDMETHODIMP Refresh() override { return change("refresh", "refresh", 0, false); }

  STDMETHODIMP Quit() override {
    return guarded([&]() -> HRESULT {
      State state;
      if (HRESULT hr = state.failure("quit", id_)) return hr;
      for (auto it = state.windows.begin(); it != state.windows.end(); ++it) {
        if (it->id != id_) continue;
        state.windows.erase(it);
        state.save();
        log_line("quit " + std::to_string(id_));
        return S_OK;
      }
      return E_FAIL;
    });
  }

  STDMETHODIMP put_StatusBar(VARIANT_BOOL on) override {
    return change("statusbar", "status_bar", 's', on != VARIANT_FALSE);
  }
  STDMETHODIMP put_ToolBar(int on) override { return change("toolbar", "tool_bar", 't', on != 0); }
  STDMETHODIMP put_MenuBar(VARIANT_BOOL on) override {
    return change("menubar", "menu_bar", 'm', on != VARIANT_FALSE);
  }
  STDMETHODIMP put_Visible(VARIANT_BOOL on) override {
    return change("visible", "visible", 'v', on != VARIANT_FALSE);
  }
  STDMETHODIMP put_FullScreen(VARIANT_BOOL on) override {
    return change("fullscreen", "full_screen", 'f', on != VARIANT_FALSE);
  }

#include "browser_unused.inc"

 private:
  friend ComObject;
  ~Browser() = default;

  // One logged change of the window; `setting` 0 for a change without a setting (reload).
  HRESULT change(const char* call, const char* what, char setting, bool on) {
    return guarded([&]() -> HRESULT {
      slow_down(call);
      State state;
      if (HRESULT hr = state.failure(call, id_)) return hr;
      Window* w = state.find(id_);
      if (!w) return E_FAIL;
      std::string line = std::string(what) + " " + std::to_string(id_);
      if (setting) {
        std::size_t at = w->settings.find(setting);
        if (on && at == std::string::npos) w->settings += setting;
        if (!on && at != std::string::npos) w->settings.erase(at, 1);
        line += on ? " on" : " off";
      }
      state.save();
      log_line(line);
      return S_OK;
    });
  }

  int id_;
};

class ShellWindows final : public Object<ShellWindows, IShellWindows> {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IShellWindows)
      return E_NOINTERFACE;
    *out = static_cast<IShellWindows*>(this);
    AddRef();
    return S_OK;
  }

  STDMETHODIMP get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return guarded([&]() -> HRESULT {
      State state;
      if (HRESULT hr = state.failure("count", 0)) return hr;
      *count = static_cast<LONG>(state.windows.size());
      return S_OK;
    });
  }

  STDMETHODIMP Item(VARIANT index, IDispatch** folder) override {
    if (!folder) return E_POINTER;
    *folder = nullptr;
    return guarded([&]() -> HRESULT {
      if (index.vt != VT_I4) return E_INVALIDARG;
      State state;
      // As the shell does, an index past the end gives nothing, without an error.
      if (index.lVal < 0 || index.lVal >= static_cast<LONG>(state.windows.size())) return S_FALSE;
      const Window& w = state.windows[static_cast<std::size_t>(index.lVal)];
      if (HRESULT hr = state.failure("item", w.id)) return hr;
      if (w.kind == "other") {
        *folder = vx::win32::make_com_object<FolderView>().detach();
      } else {
        *folder = vx::win32::make_com_object<Browser>(w.id).detach();
      }
      return S_OK;
    });
  }

#include "shell_windows_unused.inc"

 private:
  friend ComObject;
  ~ShellWindows() = default;
};

class Factory final : public ComObject<Factory, IClassFactory>, Live {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return guarded([&]() -> HRESULT {
      {
        State state;
        if (HRESULT hr = state.failure("create", 0)) return hr;
      }
      return hand_out_new(new ShellWindows, iid, out);
    });
  }

  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      ++g_locks;
    } else {
      --g_locks;
    }
    return S_OK;
  }

 private:
  friend ComObject;
  ~Factory() = default;
};

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != CLSID_ShellWindows) return CLASS_E_CLASSNOTAVAILABLE;
  return guarded([&]() -> HRESULT { return hand_out_new(new Factory, iid, out); });
}

STDAPI DllCanUnloadNow() { return g_objects.load() == 0 && g_locks.load() == 0 ? S_OK : S_FALSE; }
