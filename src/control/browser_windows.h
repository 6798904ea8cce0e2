// The passes over the machine's browser windows: this role's window is found by the title
// role selection stored (StoreRoleTitle), the other role's windows and duplicates are closed,
// the window is presented (title, bars, full screen), and the watcher reloads it.
#pragma once

#include <cstddef>
#include <memory>

namespace vx {

// The window titles of the two roles, 20 bytes each in GBK.
extern const char kServerWindowTitle[];  // "Halv游戏菜单--服务端"
extern const char kClientWindowTitle[];  // "Halv游戏菜单--客户端"
constexpr std::size_t kRoleTitleBytes = 20;

// What a failing platform call shows before the pass ends.
extern const char kBrowserFailureText[];  // "请检查您的IE浏览器是否打开了一个非法的页面!"

// The blank space appended to the title on each presentation: three ideographic spaces,
// 100 times (600 bytes).
const char* TitleFiller();

class BrowserWindow;

// The window of this role that a sweep left open, its browser held (with a COM initialisation of
// the thread) so that the presentation after it needs no second walk of the collection.
class RoleWindow {
 public:
  RoleWindow();
  ~RoleWindow();
  RoleWindow(const RoleWindow&) = delete;
  RoleWindow& operator=(const RoleWindow&) = delete;

  bool held() const { return browser_ != nullptr; }

 private:
  friend int SweepRoleWindows(int flag, RoleWindow* kept);
  friend int PresentRoleWindow(int mode, RoleWindow* kept);
  void hold(std::unique_ptr<BrowserWindow> browser);
  void release();

  std::unique_ptr<BrowserWindow> browser_;
  bool com_initialized_ = false;
};

// Flag 1: the other role is the client; 2: the other role is the server. Closes every window
// of the other role and every window of this role but the first in collection order. Always 0.
// With `kept`, that first window is held there when the walk ran to its end.
int SweepRoleWindows(int flag, RoleWindow* kept = nullptr);

// At the first window of this role: the title followed by the filler, status bar, toolbar
// and menu bar off, visible, full screen when `mode` is 2. Always 0. With `kept` holding the
// window a sweep left open, and its title still that of this role, that window is presented
// without a walk (it is the first of its role: the sweep closed the others); otherwise the
// collection is walked. The held window's document is asked for again: the page it shows now
// decides. `kept` is let go either way.
int PresentRoleWindow(int mode, RoleWindow* kept = nullptr);

// One watcher pass, on its own thread: reloads the first window of this role, then resends
// the pending game name to the client manager after 1000 ms. Always 0.
int WatcherPass();

// The companions' callback: starts one watcher pass on a thread of its own. Non-zero when the
// thread was started.
int StartWatcherThread();

}  // namespace vx
