// The browser-window passes against a real COM shell-window collection: tools/fakeshell,
// registered for CLSID_ShellWindows in this test's own prefix (windows.sh), presents the
// windows a state file describes and logs what the passes change. Also the control module's
// start-up and exit with the companion stand-ins of tools/companion.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control/browser_windows.h"
#include "doubles/fake_ui.h"
#include "module_state/module_state.h"
#include "platform/platform.h"
#include "win32/activex/ocx_support.h"
#include "win32/support/wine_support.h"

namespace vx {
namespace {

const std::string kClient = kClientWindowTitle;
const std::string kServer = kServerWindowTitle;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

void write_file(const std::string& path, const std::string& text) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::string read_file(const std::string& path) {
  return test::read_text_file(test::host_path(path));
}

// One window of the state file: "window <tab> id <tab> kind <tab> settings <tab> title".
std::string window_line(int id, const std::string& kind, const std::string& title) {
  return "window\t" + std::to_string(id) + "\t" + kind + "\tstmv\t" + title + "\n";
}

// The built control module, loaded as COM loads it, with its two entries; unloaded by the test.
struct LoadedOcx {
  HMODULE module = nullptr;
  HRESULT(STDAPICALLTYPE* get_class_object)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(STDAPICALLTYPE* can_unload_now)() = nullptr;
  // A class object requested and let go: the module starts up (and its companions) at the
  // first such request.
  HRESULT start() const {
    win32::ComPtr<IClassFactory> factory;
    return get_class_object(test::kControlClsid, IID_IClassFactory, factory.put_void());
  }
};

LoadedOcx load_ocx() {
  LoadedOcx o;
  o.module = LoadLibraryA(test::built_binary("VantoraOcx.ocx").c_str());
  if (!o.module) return o;
  o.get_class_object = reinterpret_cast<decltype(o.get_class_object)>(
      reinterpret_cast<void*>(GetProcAddress(o.module, "DllGetClassObject")));
  o.can_unload_now = reinterpret_cast<decltype(o.can_unload_now)>(
      reinterpret_cast<void*>(GetProcAddress(o.module, "DllCanUnloadNow")));
  return o;
}

class ShellWindowsTest : public ::testing::Test {
 protected:
  ShellWindowsTest() {
    SetEnvironmentVariableA("VX_FAKESHELL_WINDOWS", state_path_.c_str());
    SetEnvironmentVariableA("VX_FAKESHELL_LOG", log_path_.c_str());
    ClearRoleTitle();
    ClearLastGameName();
  }
  ~ShellWindowsTest() override {
    SetEnvironmentVariableA("VX_FAKESHELL_WINDOWS", nullptr);
    SetEnvironmentVariableA("VX_FAKESHELL_LOG", nullptr);
    ClearRoleTitle();
  }

  void windows(const std::string& state) { write_file(state_path_, state); }
  std::vector<std::string> log() const { return lines_of(read_file(log_path_)); }
  // The ids and titles of the windows still open, in collection order.
  std::vector<std::string> open_windows() const {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(read_file(state_path_))) {
      if (line.rfind("window\t", 0) != 0) continue;
      out.push_back(line.substr(7, line.find('\t', 7) - 7));
    }
    return out;
  }
  std::string title_of(const std::string& id) const {
    for (const std::string& line : lines_of(read_file(state_path_))) {
      if (line.rfind("window\t" + id + "\t", 0) == 0) return line.substr(line.rfind('\t') + 1);
    }
    return "<closed>";
  }

  test::TempFolder folder_;
  std::string state_path_ = folder_.path() + "windows.txt";
  std::string log_path_ = folder_.path() + "changes.log";
  test::FakeUi ui_;  // a failure's message is recorded, never shown
  ScopedPlatform ports_{Platform{.ui = &ui_}};
};

TEST_F(ShellWindowsTest, TheSweepLeavesTheFirstClientWindowOnly) {
  // The server window sits between the two client windows: closing it moves the second one
  // down, where a walk by index would pass it by.
  windows(window_line(1, "browser", kClient) + window_line(2, "browser", kServer) +
          window_line(3, "browser", kClient + " 2") + window_line(4, "folder", kServer) +
          window_line(5, "nodocument", kClient));
  StoreRoleTitle(kClient.c_str());
  EXPECT_EQ(SweepRoleWindows(2), 0);
  EXPECT_EQ(open_windows(), (std::vector<std::string>{"1", "4", "5"}));
  EXPECT_EQ(log(), (std::vector<std::string>{"quit 2", "quit 3"}));
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(ShellWindowsTest, ThePresentationAppendsTheFillerEveryTime) {
  windows(window_line(1, "folder", kClient) + window_line(2, "other", kClient) +
          window_line(3, "notitle", kClient) + window_line(4, "browser", kClient + "菜单页") +
          window_line(5, "browser", kClient));
  StoreRoleTitle(kClient.c_str());
  PresentRoleWindow(2);
  PresentRoleWindow(0);
  const std::string once = kClient + "菜单页" + TitleFiller();
  EXPECT_EQ(title_of("4"), once + TitleFiller());
  EXPECT_EQ(log(), (std::vector<std::string>{"title 4 " + once, "status_bar 4 off",
                                             "tool_bar 4 off", "menu_bar 4 off", "visible 4 on",
                                             "full_screen 4 on", "title 4 " + once + TitleFiller(),
                                             "status_bar 4 off", "tool_bar 4 off", "menu_bar 4 off",
                                             "visible 4 on", "full_screen 4 off"}));
  EXPECT_EQ(title_of("5"), kClient);
}

TEST_F(ShellWindowsTest, TheWatcherReloadsTheWindowOfTheRole) {
  windows(window_line(1, "browser", kServer) + window_line(2, "browser", kClient));
  StoreRoleTitle(kClient.c_str());
  WatcherPass();
  EXPECT_EQ(log(), (std::vector<std::string>{"refresh 2"}));
}

struct FailingCall {
  const char* call;
  std::vector<std::string> log;  // what was done: the windows met before the failure close
};

TEST_F(ShellWindowsTest, AFailingCallEndsThePassWithTheMessage) {
  const FailingCall cases[] = {
      {"create", {}},           {"count", {}},         {"item", {"quit 2"}},
      {"document", {"quit 2"}}, {"title", {"quit 2"}}, {"quit", {"quit 2"}},
  };
  for (const FailingCall& c : cases) {
    SCOPED_TRACE(c.call);
    DeleteFileA(log_path_.c_str());
    // The failure hits window 3 (or every call of the collection).
    windows(window_line(1, "browser", kClient) + window_line(2, "browser", kServer) +
            window_line(3, "browser", kServer) + "fail\t" + c.call + "\t80004005\t3\n");
    StoreRoleTitle(kClient.c_str());
    SweepRoleWindows(2);
    EXPECT_EQ(log(), c.log);
    auto boxes = ui_.boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, kBrowserFailureText);
    EXPECT_EQ(boxes.back().caption, "Halv游戏菜单");
    EXPECT_EQ(boxes.back().style, mb::kIconInformation);
  }
  EXPECT_EQ(ui_.boxes().size(), std::size(cases));
}

TEST_F(ShellWindowsTest, ARefusedReloadEndsTheWatcherPass) {
  windows(window_line(1, "browser", kClient) + "fail\trefresh\t80070005\t0\n");
  StoreRoleTitle(kClient.c_str());
  StoreLastGameName("game");
  WatcherPass();
  EXPECT_EQ(log(), std::vector<std::string>{});
  ASSERT_EQ(ui_.boxes().size(), 1u);
  ClearLastGameName();
}

// The window methods through the control's dispatch interface, as a page calls them.
TEST_F(ShellWindowsTest, TheFullScreenKeyPresentsTheWindowThroughTheControl) {
  windows(window_line(1, "folder", "C:\\") + window_line(2, "browser", "menu"));
  win32::ComInitialization com;
  const LoadedOcx ocx = load_ocx();
  ASSERT_NE(ocx.module, nullptr);
  {
    win32::ComPtr<IClassFactory> factory;
    ASSERT_EQ(ocx.get_class_object(test::kControlClsid, IID_IClassFactory, factory.put_void()),
              S_OK);
    win32::ComPtr<IDispatch> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.put_void()), S_OK);

    test::CallResult r = test::call(control.get(), L"KVCIO_EscF11KeyDown", {});
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value->vt, VT_I4);
    EXPECT_EQ(r.value->lVal, 0);
    // No role was selected in the module: the first window with a document is presented.
    const std::string title = std::string("menu") + TitleFiller();
    EXPECT_EQ(log(),
              (std::vector<std::string>{"title 2 " + title, "status_bar 2 off", "tool_bar 2 off",
                                        "menu_bar 2 off", "visible 2 on", "full_screen 2 off"}));
    EXPECT_EQ(test::call(control.get(), L"KVCIO_ChangeIEName", {}).hr, S_OK);
    EXPECT_EQ(log().size(), 6u);
  }
  FreeLibrary(ocx.module);
}

// The control module in this process, as the browser loads it: the companions come from the
// install root's "gamemenu\" folder at the first class object request and go when the module
// may unload.
class CompanionTest : public ShellWindowsTest {
 protected:
  CompanionTest() {
    CreateDirectoryA((folder_.path() + "gamemenu").c_str(), nullptr);
    for (const char* name : {"VantoraS.dll", "VantoraC.dll"}) {
      CopyFileA(test::built_binary(name).c_str(), (folder_.path() + "gamemenu\\" + name).c_str(),
                FALSE);
    }
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Halvik\\Qel", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    RegSetValueExA(key, "AppPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder_.path().c_str()),
                   static_cast<DWORD>(folder_.path().size() + 1));
    RegCloseKey(key);
    SetEnvironmentVariableA("VX_COMPANION_LOG", companion_log_.c_str());
  }
  ~CompanionTest() override {
    for (const char* v :
         {"VX_COMPANION_LOG", "VX_VANTORAS_CALLS", "VX_VANTORAC_CALLS", "VX_VANTORAC_INSIDE"})
      SetEnvironmentVariableA(v, nullptr);
  }

  // Waits for the watcher threads of the module: up to 20 s for `n` lines of the log.
  std::vector<std::string> wait_for_log(std::size_t n) const {
    for (int i = 0; i < 400 && log().size() < n; ++i) Sleep(50);
    return log();
  }

  std::string companion_log_ = folder_.path() + "companions.log";
};

TEST_F(CompanionTest, StartsBothCompanionsWhosePassesReloadAndStopsThemInOrder) {
  windows(window_line(1, "folder", "C:\\") + window_line(2, "browser", "menu"));
  SetEnvironmentVariableA("VX_VANTORAS_CALLS", "3");
  SetEnvironmentVariableA("VX_VANTORAC_CALLS", "1");
  SetEnvironmentVariableA("VX_VANTORAC_INSIDE", "1");

  win32::ComInitialization com;
  const LoadedOcx loaded = load_ocx();
  HMODULE ocx = loaded.module;
  ASSERT_NE(ocx, nullptr);
  auto can_unload_now = loaded.can_unload_now;
  ASSERT_EQ(loaded.start(), S_OK);
  {
    // The client companion called back from inside its start entry, before the request ended.
    std::vector<std::string> started = lines_of(read_file(companion_log_));
    ASSERT_GE(started.size(), 3u);
    EXPECT_EQ(started[0], "start VantoraS");
    EXPECT_NE(std::find(started.begin(), started.end(), "call 1 VantoraC"), started.end());
  }
  // No role was selected in the module: each pass reloads the first window with a document.
  EXPECT_EQ(wait_for_log(4), (std::vector<std::string>(4, "refresh 2")));

  EXPECT_EQ(can_unload_now(), S_OK);
  std::vector<std::string> events = lines_of(read_file(companion_log_));
  ASSERT_GE(events.size(), 4u);
  const std::vector<std::string> last(events.end() - 4, events.end());
  EXPECT_EQ(last, (std::vector<std::string>{"stop VantoraS", "unload VantoraS", "stop VantoraC",
                                            "unload VantoraC"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "call 1 VantoraS"), 3);
  FreeLibrary(ocx);
}

// A module let go without being asked whether it may unload (as a thread's last
// CoUninitialize does) stays loaded while its companions hold the callback; its exit stops them
// and then lets it go.
TEST_F(CompanionTest, TheModuleStaysLoadedWhileTheCompanionsHoldItsCallback) {
  ASSERT_EQ(GetModuleHandleA("VantoraOcx.ocx"), nullptr);
  windows(window_line(1, "browser", "menu"));
  win32::ComInitialization com;
  const LoadedOcx loaded = load_ocx();
  HMODULE ocx = loaded.module;
  ASSERT_NE(ocx, nullptr);
  auto can_unload_now = loaded.can_unload_now;
  ASSERT_EQ(loaded.start(), S_OK);
  FreeLibrary(ocx);
  ASSERT_EQ(GetModuleHandleA("VantoraOcx.ocx"), ocx);
  ASSERT_NE(GetModuleHandleA("VantoraS.dll"), nullptr);

  // Loaded again and asked, as COM does: the companions go, then the module.
  ASSERT_EQ(LoadLibraryA(test::built_binary("VantoraOcx.ocx").c_str()), ocx);
  EXPECT_EQ(can_unload_now(), S_OK);
  EXPECT_EQ(GetModuleHandleA("VantoraS.dll"), nullptr);
  FreeLibrary(ocx);
  EXPECT_EQ(GetModuleHandleA("VantoraOcx.ocx"), nullptr);
}

// A module let go while a watcher pass still runs in it stays loaded until the pass ends.
TEST_F(CompanionTest, TheModuleStaysLoadedUntilARunningPassEnds) {
  ASSERT_EQ(GetModuleHandleA("VantoraOcx.ocx"), nullptr);
  windows(window_line(1, "browser", "menu") + "slow\trefresh\t1500\n");
  SetEnvironmentVariableA("VX_VANTORAS_CALLS", "1");

  win32::ComInitialization com;
  const LoadedOcx loaded = load_ocx();
  HMODULE ocx = loaded.module;
  ASSERT_NE(ocx, nullptr);
  auto can_unload_now = loaded.can_unload_now;
  ASSERT_EQ(loaded.start(), S_OK);
  ASSERT_EQ(wait_for_log(1), (std::vector<std::string>{"begin refresh"}));
  EXPECT_EQ(can_unload_now(), S_OK);
  FreeLibrary(ocx);
  EXPECT_EQ(GetModuleHandleA("VantoraOcx.ocx"), ocx);  // the pass holds it

  EXPECT_EQ(wait_for_log(2), (std::vector<std::string>{"begin refresh", "refresh 1"}));
  for (int i = 0; i < 200 && GetModuleHandleA("VantoraOcx.ocx"); ++i) Sleep(50);
  EXPECT_EQ(GetModuleHandleA("VantoraOcx.ocx"), nullptr);
}

}  // namespace
}  // namespace vx
