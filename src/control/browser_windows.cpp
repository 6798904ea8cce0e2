#include "control/browser_windows.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channel/channel_requests.h"
#include "control/VantoraOcxCtrl.h"
#include "module_state/module_state.h"
#include "platform/browsers.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "platform/ui.h"

namespace vx {

const char kServerWindowTitle[] = "Halv游戏菜单--服务端";
const char kClientWindowTitle[] = "Halv游戏菜单--客户端";
const char kBrowserFailureText[] = "请检查您的IE浏览器是否打开了一个非法的页面!";

namespace {

const char kCaption[] = "Halv游戏菜单";
constexpr short kResendCommand = 4;           // client command 4: the pending game again
constexpr std::uint32_t kResendDelay = 1000;  // ms, on the watcher's own thread

// One COM initialisation of the calling thread for a pass, undone when the pass ends.
class PassApartment {
 public:
  PassApartment() : initialized_(!hr::failed(platform().com->initialize_apartment())) {}
  ~PassApartment() {
    if (initialized_) platform().com->uninitialize();
  }
  PassApartment(const PassApartment&) = delete;
  PassApartment& operator=(const PassApartment&) = delete;

 private:
  bool initialized_;
};

// A failing platform call ends the pass: the user is told, without an owner window.
bool pass_failed() {
  platform().ui->message_box(0, kBrowserFailureText, kCaption, mb::kIconInformation);
  return false;
}

// Walks the collection in index order over the count read at the start. Entries that are no
// browser, browsers without an HTML document and documents without a title are skipped; an
// index with no entry left (the collection shrank) is skipped too. `visit(browser, document,
// title)` answers false to stop; it may take the browser over. False when a platform call failed
// (shown already, unless `report` is false: the caller shows it when it has finished).
template <class Visit>
bool walk_windows(Visit&& visit, bool report = true) {
  auto pass_failed = [report] { return report ? vx::pass_failed() : false; };
  std::unique_ptr<ShellWindowList> windows;
  HResult h = platform().browsers->open_shell_windows(&windows);
  if (hr::failed(h) || !windows) return pass_failed();
  long count = 0;
  if (hr::failed(windows->count(&count))) return pass_failed();
  for (long i = 0; i < count; ++i) {
    std::unique_ptr<BrowserWindow> browser;
    h = windows->item(i, &browser);
    if (h == hr::kNoInterface) continue;
    if (hr::failed(h)) return pass_failed();
    if (!browser) continue;
    std::unique_ptr<HtmlDocument> document;
    h = browser->html_document(&document);
    if (h == hr::kNoInterface) continue;
    if (hr::failed(h)) return pass_failed();
    if (!document) continue;
    std::string title;
    bool has_title = false;
    if (hr::failed(document->title(&title, &has_title))) return pass_failed();
    if (!has_title) continue;
    if (!visit(browser, *document, std::move(title))) break;
  }
  return true;
}

// The watcher's and the presentation's rule: the title starts with the role title (an empty
// role title matches every title).
bool starts_with_role(const std::string& title, const PathBuffer& role) {
  std::string_view r = role.view();
  return title.size() >= r.size() && title.compare(0, r.size(), r) == 0;
}

// The sweep's rule: the first 20 bytes equal those of the role title; a shorter title never
// matches.
bool same_role_prefix(const std::string& title, const char* role20) {
  return title.size() >= kRoleTitleBytes && std::memcmp(title.data(), role20, kRoleTitleBytes) == 0;
}

}  // namespace

const char* TitleFiller() {
  static const std::string filler = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "　　　";
    return s;
  }();
  return filler.c_str();
}

RoleWindow::RoleWindow() = default;

RoleWindow::~RoleWindow() { release(); }

void RoleWindow::hold(std::unique_ptr<BrowserWindow> browser) {
  release();
  // The interface belongs to this thread's apartment: it stays initialised while it is held.
  com_initialized_ = !hr::failed(platform().com->initialize_apartment());
  browser_ = std::move(browser);
}

void RoleWindow::release() {
  browser_.reset();
  if (std::exchange(com_initialized_, false)) platform().com->uninitialize();
}

int SweepRoleWindows(int flag, RoleWindow* kept) {
  const char* other = flag == 1 ? kClientWindowTitle : flag == 2 ? kServerWindowTitle : nullptr;
  const PathBuffer role = LoadRoleTitle();
  PassApartment apartment;

  // Every window is read before any is closed: a closed window leaves the collection and
  // shifts the later ones to lower indexes, where a walk by index would miss them.
  struct Seen {
    std::unique_ptr<BrowserWindow> browser;
    bool other_role;
  };
  std::vector<Seen> seen;
  bool ok = walk_windows(
      [&](std::unique_ptr<BrowserWindow>& browser, HtmlDocument&, std::string title) {
        bool other_role = other && same_role_prefix(title, other);
        if (other_role || same_role_prefix(title, role.c_str()))
          seen.push_back(Seen{std::move(browser), other_role});
        return true;
      },
      /*report=*/false);
  // A failing call ends the walk, but the windows met before it are closed as they would have
  // been, then the failure is shown.
  Seen* first = nullptr;
  for (Seen& s : seen) {
    if (!s.other_role && !first) {  // the first window of this role stays
      first = &s;
      continue;
    }
    if (hr::failed(s.browser->quit())) {
      pass_failed();
      return 0;
    }
  }
  if (!ok) {
    pass_failed();
    return 0;
  }
  if (kept && first) kept->hold(std::move(first->browser));
  return 0;
}

namespace {

// The presentation of one window of this role; the answers of the title change and of the five
// settings are not used.
void present(BrowserWindow& browser, HtmlDocument& document, const std::string& title,
             bool full_screen) {
  document.set_title(title + TitleFiller());
  browser.set_status_bar(false);
  browser.set_tool_bar(false);
  browser.set_menu_bar(false);
  browser.set_visible(true);
  browser.set_full_screen(full_screen);
}

// The window the sweep kept is the first of its role while the page it shows now says so: its
// current document and title are read again, as a walk would read them (the window may have
// loaded another page since the sweep). False when it is not presented.
bool present_held(BrowserWindow& browser, const PathBuffer& role, bool full_screen) {
  std::unique_ptr<HtmlDocument> document;
  std::string title;
  bool has_title = false;
  if (hr::failed(browser.html_document(&document)) || !document ||
      hr::failed(document->title(&title, &has_title)) || !has_title ||
      !starts_with_role(title, role))
    return false;
  present(browser, *document, title, full_screen);
  return true;
}

}  // namespace

int PresentRoleWindow(int mode, RoleWindow* kept) {
  const bool full_screen = mode == 2;
  const PathBuffer role = LoadRoleTitle();
  PassApartment apartment;
  if (kept) {
    const bool presented = kept->held() && present_held(*kept->browser_, role, full_screen);
    kept->release();
    if (presented) return 0;
  }
  walk_windows(
      [&](std::unique_ptr<BrowserWindow>& browser, HtmlDocument& document, std::string title) {
        if (!starts_with_role(title, role)) return true;
        present(*browser, document, title, full_screen);
        return false;
      });
  return 0;
}

int WatcherPass() {
  bool reloaded = false;
  {
    const PathBuffer role = LoadRoleTitle();
    PassApartment apartment;
    walk_windows([&](std::unique_ptr<BrowserWindow>& browser, HtmlDocument&, std::string title) {
      if (!starts_with_role(title, role)) return true;
      if (hr::failed(browser->refresh())) {
        pass_failed();
      } else {
        reloaded = true;
      }
      return false;  // only the first window of the role
    });
  }
  if (!reloaded || LoadLastGameName().empty()) return 0;
  platform().clock->sleep(kResendDelay);
  // A name cleared by a click in the meantime is no longer pending: nothing is resent.
  const PathBuffer name = LoadLastGameName();
  if (!name.empty()) LockedClientRequest(kResendCommand, nullptr, name.c_str());
  return 0;
}

int StartWatcherThread() {
  return platform().threads->start_detached([] { WatcherPass(); }) ? 1 : 0;
}

// The script methods that only touch the browser window.
long CVantoraOcxCtrl::KVCIO_EscF11KeyDown() {
  PresentRoleWindow(0);
  return 0;
}

void CVantoraOcxCtrl::KVCIO_ChangeIEName() {}

}  // namespace vx
