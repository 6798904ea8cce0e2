// The machine's browser windows in memory: a collection of entries in order, each a browser
// with an HTML document and a title unless the test makes it something else. Closing a browser
// takes it out of the collection at once, so later entries move to lower indexes, as the
// shell's collection does. A window can load another page: it then shows a new document, and the
// documents handed out before stay the old page's (their title is the old one, and setting it
// changes no window), as a browser's documents are. Every change is logged; any call can be made
// to fail with a chosen HRESULT, for all windows or one. Safe to use from several threads.
//
//   test::FakeBrowsers browsers;
//   int first = browsers.add(kClientWindowTitle);
//   browsers.add("C:\\", test::FakeBrowsers::Kind::kFolder);
//   browsers.fail(test::FakeBrowsers::Call::kRefresh, hr::kFail, first);
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/browsers.h"

namespace vx::test {

class FakeBrowsers final : public BrowserPort {
 public:
  enum class Kind {
    kBrowser,     // a browser showing an HTML document with a title
    kNoTitle,     // an HTML document that gives no title
    kFolder,      // a browser whose document is no HTML document (a folder view)
    kNoDocument,  // a browser without a document
    kNotBrowser,  // an entry that is no browser
  };
  enum class Call {
    kOpen,
    kCount,
    kItem,
    kDocument,
    kTitle,
    kSetTitle,
    kRefresh,
    kQuit,
    kStatusBar,
    kToolBar,
    kMenuBar,
    kVisible,
    kFullScreen,
  };
  struct Window {
    int id = 0;
    Kind kind = Kind::kBrowser;
    std::string title;
    bool status_bar = true, tool_bar = true, menu_bar = true, visible = true;
    bool full_screen = false;
    int page = 0;  // the pages it loaded after the first
  };

  FakeBrowsers();
  ~FakeBrowsers() override;

  // Adds an entry at the end of the collection; its id (1, 2, ... in order of adding).
  int add(std::string title, Kind kind = Kind::kBrowser);
  // The window loads another page, titled `title`, in a new document (not logged).
  void navigate(int window, std::string title);
  // Every later call of that kind fails with `h`; on one window only when `window` is not 0.
  void fail(Call call, HResult h, int window = 0);

  // The entries still in the collection, in order.
  std::vector<Window> windows() const;
  std::vector<int> ids() const;
  Window window(int id) const;  // also a closed one
  // Every change, in order: "refresh 1", "quit 2", "title 1 <text>", "status_bar 1 off",
  // "tool_bar 1 off", "menu_bar 1 off", "visible 1 on", "full_screen 1 on".
  std::vector<std::string> log() const;
  void clear_log();
  int opened() const;  // collections opened
  // Objects handed out and not yet released (collections, browsers, documents).
  int live_objects() const { return live_->load(); }

  HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) override;

 private:
  class List;
  class Browser;
  class Document;
  struct State;

  std::shared_ptr<State> state_;
  std::shared_ptr<std::atomic<int>> live_;
};

}  // namespace vx::test
