/*
 * Keeps a set of browser windows in one State shared by the list, the browsers and the documents
 * handed out. A caller goes from open_shell_windows to List::item to Browser::html_document; each
 * step locks the state, looks for a scripted failure and then finds the window by its id. Browsers
 * and documents hold an id and shared pointers, so a change made through one shows in the others,
 * and they stay usable after the FakeBrowsers is gone. A call that fails by script changes no
 * window and logs nothing.
 */
#include "doubles/fake_browsers.h"

#include <algorithm>
#include <utility>

namespace vx::test {

// An entry stays in `all` for good, so id - 1 is still its index after quit has taken the id out
// of `order`.
struct FakeBrowsers::State {
  mutable std::mutex mutex;
  std::vector<Window> all;  // every window ever added, by id - 1
  std::vector<int> order;   // ids in the collection, in order
  struct Failure {
    Call call;
    HResult h;
    // 0 matches every window. kOpen and kCount are looked up with 0, so an entry for window 3
    // never fails them.
    int window;
  };
  std::vector<Failure> failures;
  std::vector<std::string> log;
  int opened = 0;

  // The failure scripted for this call on this window, or success.
  HResult failure(Call call, int window) const {
    // The oldest matching entry wins: after fail(kQuit, a), a later fail(kQuit, b, 2) still leaves
    // window 2 failing with a.
    for (const Failure& f : failures)
      if (f.call == call && (f.window == 0 || f.window == window)) return f.h;
    return hr::kOk;
  }
};

namespace {

// Counts an object handed out for as long as it lives.
class Counted {
 public:
  explicit Counted(std::shared_ptr<std::atomic<int>> live) : live_(std::move(live)) { ++*live_; }
  // Takes no lock, because the reset() calls in html_document and item can destroy an earlier
  // object while the state's mutex is held.
  ~Counted() { --*live_; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;

 private:
  std::shared_ptr<std::atomic<int>> live_;
};

const char* on_off(bool on) { return on ? "on" : "off"; }

}  // namespace

// The document of the page a window showed when it was handed out.
class FakeBrowsers::Document final : public HtmlDocument {
 public:
  // Remembers the page number and copies the title, so the document can still answer once the
  // window has moved on.
  Document(std::shared_ptr<State> state, std::shared_ptr<std::atomic<int>> live, int id)
      : state_(std::move(state)), counted_(std::move(live)), id_(id) {
    const Window& w = state_->all[id_ - 1];  // the caller holds the lock
    page_ = w.page;
    old_title_ = w.title;
  }

  HResult title(std::string* title, bool* has_title) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    title->clear();
    *has_title = false;
    if (HResult h = state_->failure(Call::kTitle, id_)) return h;
    const Window& w = state_->all[id_ - 1];
    // Succeeds with has_title false, so a caller has to test the flag as well as the result.
    if (w.kind == Kind::kNoTitle) return hr::kOk;
    *title = current() ? w.title : old_title_;
    *has_title = true;
    return hr::kOk;
  }

  HResult set_title(const std::string& title) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (HResult h = state_->failure(Call::kSetTitle, id_)) return h;
    if (!current()) {
      old_title_ = title;  // a page no longer shown: no window changes
      return hr::kOk;
    }
    state_->all[id_ - 1].title = title;
    state_->log.push_back("title " + std::to_string(id_) + " " + title);
    return hr::kOk;
  }

 private:
  // navigate adds 1 to the window's page: a document made at page 0 is no longer current once the
  // window is at page 1.
  bool current() const { return state_->all[id_ - 1].page == page_; }

  std::shared_ptr<State> state_;
  Counted counted_;
  int id_;
  int page_ = 0;
  std::string old_title_;
};

class FakeBrowsers::Browser final : public BrowserWindow {
 public:
  Browser(std::shared_ptr<State> state, std::shared_ptr<std::atomic<int>> live, int id)
      : state_(std::move(state)), live_(live), counted_(std::move(live)), id_(id) {}

  HResult html_document(std::unique_ptr<HtmlDocument>* document) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    document->reset();
    if (HResult h = state_->failure(Call::kDocument, id_)) return h;
    switch (state_->all[id_ - 1].kind) {
      case Kind::kFolder:
        return hr::kNoInterface;
      // Success with a null document, unlike the error a folder gives.
      case Kind::kNoDocument:
        return hr::kOk;
      default:
        *document = std::make_unique<Document>(state_, live_, id_);
        return hr::kOk;
    }
  }

  HResult refresh() override { return change(Call::kRefresh, "refresh", nullptr, false); }

  HResult quit() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (HResult h = state_->failure(Call::kQuit, id_)) return h;
    auto& order = state_->order;
    // Erasing closes the gap: with ids 1, 2, 3, quitting 2 moves 3 to index 1. A second quit finds
    // nothing to erase but still succeeds and is logged.
    order.erase(std::remove(order.begin(), order.end(), id_), order.end());
    state_->log.push_back("quit " + std::to_string(id_));
    return hr::kOk;
  }

  HResult set_status_bar(bool on) override {
    return change(Call::kStatusBar, "status_bar", &Window::status_bar, on);
  }
  HResult set_tool_bar(bool on) override {
    return change(Call::kToolBar, "tool_bar", &Window::tool_bar, on);
  }
  HResult set_menu_bar(bool on) override {
    return change(Call::kMenuBar, "menu_bar", &Window::menu_bar, on);
  }
  HResult set_visible(bool on) override {
    return change(Call::kVisible, "visible", &Window::visible, on);
  }
  HResult set_full_screen(bool on) override {
    return change(Call::kFullScreen, "full_screen", &Window::full_screen, on);
  }

 private:
  // The common path of refresh and the five setters. The member pointer picks the setting to
  // store, and null means there is none: "refresh 1" against "tool_bar 1 off". A setter is logged
  // even when the value was already the same.
  HResult change(Call call, const char* what, bool Window::*setting, bool on) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (HResult h = state_->failure(call, id_)) return h;
    std::string line = std::string(what) + " " + std::to_string(id_);
    if (setting) {
      state_->all[id_ - 1].*setting = on;
      line += std::string(" ") + on_off(on);
    }
    state_->log.push_back(line);
    return hr::kOk;
  }

  std::shared_ptr<State> state_;
  // Must stay declared before counted_: the constructor copies the pointer here and then moves it
  // into counted_, and members are initialised in declaration order.
  std::shared_ptr<std::atomic<int>> live_;
  Counted counted_;
  int id_;
};

// Holds no snapshot: count and item read the current order at each call, so an index found earlier
// may name another window after a quit.
class FakeBrowsers::List final : public ShellWindowList {
 public:
  List(std::shared_ptr<State> state, std::shared_ptr<std::atomic<int>> live)
      : state_(std::move(state)), live_(live), counted_(std::move(live)) {}

  HResult count(long* count) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (HResult h = state_->failure(Call::kCount, 0)) return h;
    *count = static_cast<long>(state_->order.size());
    return hr::kOk;
  }

  HResult item(long index, std::unique_ptr<BrowserWindow>* browser) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    browser->reset();
    const auto& order = state_->order;
    // Checked before the scripted failure, since that is looked up by window id and an index out
    // of range has none.
    if (index < 0 || index >= static_cast<long>(order.size())) return hr::kFalse;
    int id = order[static_cast<std::size_t>(index)];
    if (HResult h = state_->failure(Call::kItem, id)) return h;
    if (state_->all[id - 1].kind == Kind::kNotBrowser) return hr::kNoInterface;
    *browser = std::make_unique<Browser>(state_, live_, id);
    return hr::kOk;
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<std::atomic<int>> live_;
  Counted counted_;
};

FakeBrowsers::FakeBrowsers()
    : state_(std::make_shared<State>()), live_(std::make_shared<std::atomic<int>>(0)) {}

FakeBrowsers::~FakeBrowsers() = default;

int FakeBrowsers::add(std::string title, Kind kind) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  Window w;
  // Counts closed windows too, so an id is never given twice: after adding two and closing one,
  // the next is 3.
  w.id = static_cast<int>(state_->all.size()) + 1;
  w.kind = kind;
  w.title = std::move(title);
  state_->all.push_back(w);
  state_->order.push_back(w.id);
  return w.id;
}

void FakeBrowsers::navigate(int window, std::string title) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // at() throws std::out_of_range for an unknown id; 0 becomes -1, which wraps to the largest
  // size_t and throws as well.
  Window& w = state_->all.at(static_cast<std::size_t>(window - 1));
  ++w.page;
  w.title = std::move(title);
}

void FakeBrowsers::fail(Call call, HResult h, int window) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->failures.push_back(State::Failure{call, h, window});
}

std::vector<FakeBrowsers::Window> FakeBrowsers::windows() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<Window> out;
  for (int id : state_->order) out.push_back(state_->all[id - 1]);
  return out;
}

std::vector<int> FakeBrowsers::ids() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->order;
}

FakeBrowsers::Window FakeBrowsers::window(int id) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->all.at(static_cast<std::size_t>(id - 1));
}

std::vector<std::string> FakeBrowsers::log() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->log;
}

void FakeBrowsers::clear_log() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->log.clear();
}

int FakeBrowsers::opened() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->opened;
}

HResult FakeBrowsers::open_shell_windows(std::unique_ptr<ShellWindowList>* windows) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  windows->reset();
  // A failed open leaves the caller's pointer null and is not counted in opened().
  if (HResult h = state_->failure(Call::kOpen, 0)) return h;
  ++state_->opened;
  *windows = std::make_unique<List>(state_, live_);
  return hr::kOk;
}

}  // namespace vx::test
