// Module start-up and exit with the two companion modules: where they are looked for, what a
// missing module or entry does, the callback's passes, and the order of stopping and unloading.
#include "control/companions.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "control/browser_windows.h"
#include "doubles/fake_browsers.h"
#include "doubles/fake_modules.h"
#include "doubles/fake_threads.h"
#include "module_state/module_state.h"
#include "platform/com.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "stats/game_stat.h"
#include "support/control_fixture.h"
#include "support/temp_folder.h"
#include "xml/BXMLFacade.h"

namespace vx {
namespace {

const char kServerPath[] = "D:\\Menu\\gamemenu\\VantoraS.dll";
const char kClientPath[] = "D:\\Menu\\gamemenu\\VantoraC.dll";

// What the companions of a test do: how often each calls back from inside its start entry,
// and the calls they saw.
struct CompanionScript {
  int calls_inside_start = 0;
  int start_result = 7;
  std::vector<std::string> calls;
  std::vector<StartWatcherProc> callbacks;
};
CompanionScript* g_script = nullptr;

int VX_STDCALL StartServer(StartWatcherProc cb) {
  g_script->calls.push_back("start S");
  g_script->callbacks.push_back(cb);
  for (int i = 0; i < g_script->calls_inside_start; ++i) cb();
  return g_script->start_result;
}
int VX_STDCALL StartClient(StartWatcherProc cb) {
  g_script->calls.push_back("start C");
  g_script->callbacks.push_back(cb);
  return g_script->start_result;
}
void VX_STDCALL StopServer() { g_script->calls.push_back("stop S"); }
void VX_STDCALL StopClient() { g_script->calls.push_back("stop C"); }

class ModuleLifetimeTest : public test::ControlTest {
 protected:
  ModuleLifetimeTest() {
    g_script = &script_;
    registry_.set_string("SOFTWARE\\Halvik\\Qel", "AppPath", "D:\\Menu");
    ClearRoleTitle();
    ClearLastGameName();
  }
  ~ModuleLifetimeTest() override {
    StopModule(ModuleStop::kCanUnload);  // nothing is left loaded for the next test
    g_script = nullptr;
  }

  void add_both() {
    modules_.add(kServerPath)
        .with_export("Exp_StartMemory", &StartServer)
        .with_export("Exp_StopMemory", &StopServer);
    modules_.add(kClientPath)
        .with_export("Exp_StartMemory", &StartClient)
        .with_export("Exp_StopMemory", &StopClient);
  }

  std::vector<std::string> load_paths() const {
    std::vector<std::string> out;
    for (const auto& l : modules_.loads()) out.push_back(l.path);
    return out;
  }

  static Platform with(test::FakeModules* m, test::FakeThreads* t, test::FakeBrowsers* b) {
    Platform p = platform();
    p.modules = m;
    p.threads = t;
    p.browsers = b;
    return p;
  }

  CompanionScript script_;
  test::FakeModules modules_;
  test::FakeThreads threads_;
  test::FakeBrowsers browsers_;
  ScopedPlatform module_ports_{with(&modules_, &threads_, &browsers_)};
};

TEST_F(ModuleLifetimeTest, StartsBothCompanionsFromTheInstallRootAndStopsThemInOrder) {
  add_both();
  StartModule();
  EXPECT_EQ(load_paths(), (std::vector<std::string>{kServerPath, kClientPath}));
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"start S", "start C"}));
  ASSERT_EQ(script_.callbacks.size(), 2u);
  EXPECT_EQ(script_.callbacks[0], &StartWatcher);
  EXPECT_EQ(script_.callbacks[1], &StartWatcher);

  // While the companions hold the callback, the module holds itself.
  EXPECT_EQ(modules_.still_loaded(),
            (std::vector<std::string>{kServerPath, kClientPath, test::FakeModules::kOwnModule}));

  StopModule(ModuleStop::kCanUnload);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"start S", "start C", "stop S", "stop C"}));
  EXPECT_EQ(modules_.unloads(),
            (std::vector<std::string>{kServerPath, kClientPath, test::FakeModules::kOwnModule}));
  EXPECT_TRUE(modules_.still_loaded().empty());
  EXPECT_EQ(modules_.stray_unloads(), 0);
}

TEST_F(ModuleLifetimeTest, WithoutAnInstallRootTheLoaderSearchesGamemenu) {
  registry_.remove_value("SOFTWARE\\Halvik\\Qel", "AppPath");
  StartModule();
  EXPECT_EQ(load_paths(),
            (std::vector<std::string>{"gamemenu\\VantoraS.dll", "gamemenu\\VantoraC.dll"}));
}

TEST_F(ModuleLifetimeTest, MissingModulesAndEntriesLeaveTheControlWithoutPasses) {
  // The server companion is not there; the client one has no entries.
  modules_.fail_load(kServerPath, err::kModNotFound);
  modules_.add(kClientPath);
  StartModule();
  EXPECT_TRUE(script_.calls.empty());
  EXPECT_EQ(modules_.still_loaded(), (std::vector<std::string>{kClientPath}));
  // The one loaded is unloaded without being told to stop.
  StopModule(ModuleStop::kCanUnload);
  EXPECT_EQ(modules_.unloads(), (std::vector<std::string>{kClientPath}));
  EXPECT_TRUE(modules_.still_loaded().empty());
}

TEST_F(ModuleLifetimeTest, StopWithNothingLoadedDoesNothing) {
  StopModule(ModuleStop::kCanUnload);
  EXPECT_TRUE(modules_.lookups().empty());
  EXPECT_TRUE(modules_.unloads().empty());
}

TEST_F(ModuleLifetimeTest, ExitClosesTheStatisticsClientAndLetsTheSharedDocumentGo) {
  // The real COM of the thread, for the shared document on MSXML under Wine.
  const bool com = native_platform().com->initialize_apartment() >= 0;
  test::TempFolder folder;
  const std::string file = folder.path() + "shared.xml";
  ASSERT_EQ(native_platform().files->write_file(file.c_str(), "<a/>"), 0);
  ASSERT_EQ(BXMLFacade::Instance().Initialize(), 1);
  ASSERT_EQ(BXMLFacade::Instance().Open(file.c_str()), 1);
  ASSERT_EQ(CGameStat::Instance().Init("127.0.0.1", 5321), 1);

  StopModule(ModuleStop::kDetach);  // at detach both stay
  EXPECT_TRUE(CGameStat::Instance().IsInit());
  EXPECT_EQ(BXMLFacade::Instance().GetSavePath(), file);

  StopModule(ModuleStop::kCanUnload);
  EXPECT_FALSE(CGameStat::Instance().IsInit());
  EXPECT_TRUE(BXMLFacade::Instance().GetSavePath().empty());  // a new, empty document
  BXMLFacade::Free();
  if (com) native_platform().com->uninitialize();
}

TEST_F(ModuleLifetimeTest, ExitLeavesASharedDocumentMadeOnAnotherThread) {
  BXMLFacade::Free();
  BXMLFacade* made = nullptr;
  std::thread maker([&] { made = &BXMLFacade::Instance(); });
  maker.join();
  ASSERT_NE(made, nullptr);
  StopModule(ModuleStop::kCanUnload);
  // Still the maker's document (freeing it here would undo this thread's COM, not the maker's):
  // a document made anew here would be this thread's to free.
  EXPECT_FALSE(BXMLFacade::FreeOnMakingThread());
  BXMLFacade::Free();
}

TEST_F(ModuleLifetimeTest, DetachReleasesNothingThatNeedsAnotherModule) {
  add_both();
  StartModule();
  StopModule(ModuleStop::kDetach);
  EXPECT_EQ(script_.calls.size(), 2u);
  EXPECT_TRUE(modules_.unloads().empty());
  // Nor does the module let itself go: the companions still hold its callback.
  EXPECT_EQ(modules_.still_loaded().back(), test::FakeModules::kOwnModule);
}

TEST_F(ModuleLifetimeTest, EveryCallbackGivesOneWatcherPass) {
  add_both();
  StoreRoleTitle(kClientWindowTitle);
  browsers_.add(kClientWindowTitle);
  StartModule();
  for (int i = 0; i < 3; ++i) EXPECT_NE(script_.callbacks.at(1)(), 0);
  EXPECT_EQ(threads_.run_pending(), 3);
  EXPECT_EQ(browsers_.log(), (std::vector<std::string>(3, "refresh 1")));
}

TEST_F(ModuleLifetimeTest, ACallbackFromInsideTheStartEntryGivesAPassDuringStartUp) {
  script_.calls_inside_start = 1;
  add_both();
  StoreRoleTitle(kClientWindowTitle);
  browsers_.add(kClientWindowTitle);
  threads_.set_mode(test::FakeThreads::Mode::kRunAtOnce);
  StartModule();
  EXPECT_EQ(threads_.started(), 1);
  EXPECT_EQ(browsers_.log(), (std::vector<std::string>{"refresh 1"}));
}

TEST_F(ModuleLifetimeTest, AStartAfterAStopLoadsTheCompanionsAgain) {
  add_both();
  StartModule();
  StartModule();  // a second start while loaded loads nothing more
  EXPECT_EQ(modules_.loads().size(), 2u);
  StopModule(ModuleStop::kCanUnload);
  StartModule();
  EXPECT_EQ(modules_.loads().size(), 4u);
  EXPECT_EQ(modules_.still_loaded().size(), 3u);  // both companions and the module's own hold
}

}  // namespace
}  // namespace vx
