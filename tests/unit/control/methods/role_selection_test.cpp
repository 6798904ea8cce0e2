// Role selection: each row of its result table, with the window passes, the manager requests,
// the launcher, the configuration readers and the statistics client as the page's first call
// meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "channel/manager_channel.h"
#include "control/VantoraOcxCtrl.h"
#include "control/browser_windows.h"
#include "doubles/fake_browsers.h"
#include "doubles/fake_device.h"
#include "doubles/fake_processes.h"
#include "doubles/fake_threads.h"
#include "doubles/fake_udp.h"
#include "module_state/module_state.h"
#include "platform/com.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "stats/game_stat.h"
#include "support/control_fixture.h"
#include "support/test_drive.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"

namespace vx {
namespace {

using test::FakeBrowsers;
using test::FakeKernel;
using test::FileOp;
using test::SeenRequest;

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
const std::string kServer = "服务端";
const std::string kClient = "客户端";

// A café machine on the test drive X: the install root X:\Menu\ with the client program, the
// network drive root X:\QelDir\, a dispatcher file in each menu folder naming "Cafe.xml", the
// server address of the statistics server; one window of each role and a stranger.
class RoleSelectionTest : public test::ControlTest {
 protected:
  void SetUp() override {
    com_initialized_ = native_platform().com->initialize_apartment() >= 0;
    BXMLFacade::Free();
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    const std::string root = drive_.root();
    // GameMenu and gamemenu are one folder where names compare without regard to case.
    for (const char* folder :
         {"Menu", "Menu\\GameMenu", "Menu\\gamemenu", "QelDir", "QelDir\\HalvMenu"}) {
      const long rc = real().create_directory((root + folder).c_str());
      ASSERT_TRUE(rc == 0 || rc == err::kAlreadyExists) << folder << ": " << rc;
    }
    write(program(), "MZ");
    const std::string dispatcher =
        "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<DispatherXML><IsActiveArea>1</IsActiveArea>"
        "<FileConfig><Info File_Name=\"Cafe.xml\" IsDefault=\"1\"/></FileConfig></DispatherXML>";
    write(root + "Menu\\gamemenu\\DispatherConfig.xml", dispatcher);
    write(root + "QelDir\\HalvMenu\\DispatherConfig.xml", dispatcher);
    run_mode("2");
    registry_.set_string(kQel, "AppPath", root + "Menu");
    registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));
    registry_.set_string(kQel, "ServerIp", "127.0.0.1");
    client_window_ = browsers_.add(kClientWindowTitle);
    server_window_ = browsers_.add(kServerWindowTitle);
    stranger_ = browsers_.add("新闻");
    module_loaded_a_second_ago();
  }
  void TearDown() override {
    CGameStat::Instance().Free();
    BXMLFacade::Free();
    ClearRoleTitle();
    ControlTest::TearDown();
    if (com_initialized_) native_platform().com->uninitialize();
  }

  FilePort& real() { return *native_platform().files; }
  void write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(real().write_file(path.c_str(), bytes), 0) << path;
  }
  std::string program() const { return drive_.root() + "Menu\\GameMenu\\BrellinCln.exe"; }
  void run_mode(const std::string& text) {
    write(drive_.root() + "Menu\\gamemenu\\Cafe.xml",
          "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig><OPTIONSET><MENURUNMODE>" +
              text + "</MENURUNMODE></OPTIONSET></VantoraConfig>");
  }
  // The manager of one channel, answering every request with `result`.
  void manager(const ChannelVariant& v, std::int32_t result) {
    kernel_.start_manager(v.mapping, v.request_event, v.answer_event, [result](const SeenRequest&) {
      return FakeKernel::Answer{result, true};
    });
  }
  std::optional<std::string> select(const std::string& role) {
    return ctrl().KVIO_ISServerOrClient(role.c_str());
  }
  bool presented(int window) const {
    const FakeBrowsers::Window w = browsers_.window(window);
    return !w.status_bar && !w.tool_bar && !w.menu_bar && w.title.size() > kRoleTitleBytes;
  }
  bool open(int window) const {
    for (int id : browsers_.ids())
      if (id == window) return true;
    return false;
  }
  // A window of each role again where a selection closed one.
  void reopen() {
    if (!open(client_window_)) client_window_ = browsers_.add(kClientWindowTitle);
    if (!open(server_window_)) server_window_ = browsers_.add(kServerWindowTitle);
  }

  test::TestDrive drive_;
  FakeBrowsers browsers_;
  test::FakeDevice device_;
  test::FakeProcesses processes_;
  test::FakeThreads threads_;
  test::FakeUdp udp_{&clock_};
  ScopedPlatform more_ports_{Platform{.registry = &registry_,
                                      .device = &device_,
                                      .kernel = &kernel_,
                                      .clock = &clock_,
                                      .ui = &ui_,
                                      .threads = &threads_,
                                      .com = &com_,
                                      .files = &files_,
                                      .udp = &udp_,
                                      .processes = &processes_,
                                      .browsers = &browsers_}};
  int client_window_ = 0, server_window_ = 0, stranger_ = 0;
  bool com_initialized_ = false;
};

TEST_F(RoleSelectionTest, TheServerPageOfAMachineThatIsNoDisklessClientStartsTheClientProgram) {
  manager(kServerChannel, 0);
  EXPECT_EQ(select(kServer), kServer);
  auto starts = processes_.starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, program());
  EXPECT_EQ(starts[0].command_line, "\"" + program() + "\"");
  EXPECT_EQ(starts[0].work_dir, drive_.root() + "Menu\\GameMenu\\");
  EXPECT_EQ(ui_.debug_lines(), std::vector<std::string>{"The path opened:" + program()});
  EXPECT_TRUE(kernel_.requests().empty());
  // The client's window went; the server's stays as it was, untouched.
  EXPECT_FALSE(open(client_window_));
  EXPECT_EQ(browsers_.window(server_window_).title, kServerWindowTitle);
  EXPECT_FALSE(presented(server_window_));
  EXPECT_EQ(LoadRoleTitle().view(), kServerWindowTitle);
}

TEST_F(RoleSelectionTest, WithoutAnInstallRootTheServerPageGetsNoStringAfterTheMessage) {
  registry_.remove_value(kQel, "AppPath");
  EXPECT_EQ(select(kServer), std::nullopt);
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "网络盘符不存在！请检查网络盘是否启用！");
  EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
  EXPECT_TRUE(processes_.starts().empty());
}

TEST_F(RoleSelectionTest, AProgramThatDoesNotStartIsSaid) {
  processes_.fail_with(5);
  EXPECT_EQ(select(kServer), kServer);
  auto boxes = ui_.boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "客户端启动失败！");
  EXPECT_EQ(boxes.back().style, mb::kIconInformation);
}

TEST_F(RoleSelectionTest, TheServerPageOfADisklessClientGetsTheConfigurationOfTheNetworkDrive) {
  device_.answer(1);
  struct Case {
    const char* name;
    std::int32_t answer;
    std::string result;
  } cases[] = {
      {"answered 0", 0, drive_.root() + "QelDir\\HalvMenu\\Cafe.xml"},
      // The current folder holds no dispatcher file: the role name alone.
      {"answered 3", 3, kServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel_.stop_manager(kServerChannel.mapping);
    manager(kServerChannel, c.answer);
    const std::size_t before = kernel_.requests().size();
    EXPECT_EQ(select(kServer), c.result);
    auto seen = kernel_.requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().command, 17);
    EXPECT_EQ(seen.back().text, kServer);
    EXPECT_TRUE(processes_.starts().empty());
    EXPECT_TRUE(presented(server_window_));
    EXPECT_FALSE(browsers_.window(server_window_).full_screen);
  }
}

TEST_F(RoleSelectionTest, TheClientPageGetsItsConfigurationGoesFullScreenByTheRunModeAndStarts) {
  manager(kClientChannel, 0);
  struct Case {
    const char* mode;
    bool full_screen;
  } cases[] = {{"1", false}, {"0", false},  {"", false}, {"x2", false},
               {"2", true},  {" +2", true}, {"2x", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    run_mode(c.mode);
    CGameStat::Instance().Free();
    const int started = threads_.started();
    EXPECT_EQ(select(kClient), drive_.root() + "Menu\\gamemenu\\Cafe.xml");
    EXPECT_EQ(browsers_.window(client_window_).full_screen, c.full_screen);
    EXPECT_TRUE(presented(client_window_));
    EXPECT_FALSE(open(server_window_));
    EXPECT_TRUE(open(stranger_));
    // The statistics client opened its socket and started its worker.
    EXPECT_TRUE(CGameStat::Instance().IsInit());
    EXPECT_EQ(threads_.started(), started + 1);
    EXPECT_EQ(kernel_.requests().back().command, 1);
    EXPECT_EQ(kernel_.requests().back().text, kClient);
  }
}

TEST_F(RoleSelectionTest, WithoutTheRootsThePageGetsItsRoleNameWithTheCurrentFolderName) {
  // The current folder holds no dispatcher file, so the name found there is empty.
  manager(kClientChannel, 0);
  registry_.remove_value(kQel, "AppPath");
  EXPECT_EQ(select(kClient), kClient);
  EXPECT_TRUE(CGameStat::Instance().IsInit());  // the statistics client starts all the same
  device_.answer(1);
  manager(kServerChannel, 0);
  registry_.remove_value(kQel, "RegDrive");
  EXPECT_EQ(select(kServer), kServer);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(RoleSelectionTest, AMissingClientProgramIsSaidTwice) {
  real().delete_file(program().c_str());
  EXPECT_EQ(select(kServer), kServer);
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, program() + " 不存在");
  EXPECT_EQ(boxes[0].style, mb::kIconWarning);
  EXPECT_EQ(boxes[1].text, "客户端启动失败！");
  EXPECT_EQ(boxes[1].style, mb::kIconInformation);
  EXPECT_TRUE(processes_.starts().empty());
}

TEST_F(RoleSelectionTest, WithoutItsManagerTheClientPageGetsItsRoleNameAndIsStillPresented) {
  EXPECT_EQ(select(kClient), kClient);
  EXPECT_FALSE(CGameStat::Instance().IsInit());
  EXPECT_EQ(threads_.started(), 0);
  EXPECT_TRUE(presented(client_window_));
  EXPECT_FALSE(browsers_.window(client_window_).full_screen);
}

TEST_F(RoleSelectionTest, AnyOtherArgumentComesBackUnchangedAfterThePresentation) {
  manager(kClientChannel, 0);
  ASSERT_TRUE(select(kClient));
  browsers_.clear_log();
  const std::size_t requests = kernel_.requests().size();
  for (const std::string& other : {std::string("server"), kClient + " ", std::string()}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(select(other), other);
    EXPECT_EQ(kernel_.requests().size(), requests);
    EXPECT_TRUE(open(stranger_));
    // The window of the previous selection is presented again, never full screen.
    EXPECT_FALSE(browsers_.window(client_window_).full_screen);
    EXPECT_EQ(LoadRoleTitle().view(), kClientWindowTitle);
  }
  bool titled = false;
  for (const std::string& line : browsers_.log())
    if (line.rfind("title " + std::to_string(client_window_), 0) == 0) titled = true;
  EXPECT_TRUE(titled);
}

// The page's first call walks the window collection once, whatever the row: the presentation
// takes the window the sweep left open. Each configuration file is read once; the run mode is
// read with a document of its own, so the process's facade still holds the dispatcher file
// afterwards, as the modules that link the XML library find it.
TEST_F(RoleSelectionTest, OneWalkOfTheWindowsAndOneReadOfEachFile) {
  const std::string client_config = drive_.root() + "Menu\\gamemenu\\Cafe.xml";
  const std::string client_dispatcher = drive_.root() + "Menu\\gamemenu\\DispatherConfig.xml";
  struct Case {
    const char* name;
    std::string role;
    int diskless;         // the device's answer
    std::int32_t answer;  // of the role's manager
    std::optional<std::string> result;
    std::vector<std::string> read;  // the files read, in order
    bool presented;                 // this role's window
  } cases[] = {
      {"client, answered 0",
       kClient,
       0,
       0,
       client_config,
       {client_dispatcher, client_config},
       true},
      {"client, answered 3", kClient, 0, 3, kClient, {}, true},
      {"server of a diskless client, answered 0",
       kServer,
       1,
       0,
       drive_.root() + "QelDir\\HalvMenu\\Cafe.xml",
       {drive_.root() + "QelDir\\HalvMenu\\DispatherConfig.xml"},
       true},
      {"server of a machine that is no diskless client", kServer, 0, 0, kServer, {}, false},
      {"no role", "server", 0, 0, std::string("server"), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel_.stop_manager(kClientChannel.mapping);
    kernel_.stop_manager(kServerChannel.mapping);
    manager(kClientChannel, c.answer);
    manager(kServerChannel, c.answer);
    device_.answer(c.diskless);
    CGameStat::Instance().Free();
    ClearRoleTitle();
    reopen();
    const int window = c.role == kServer ? server_window_ : client_window_;
    const std::string before = browsers_.window(window).title;
    const int opened = browsers_.opened();
    files_.clear_calls();

    EXPECT_EQ(select(c.role), c.result);
    EXPECT_EQ(browsers_.opened(), opened + 1);
    EXPECT_EQ(browsers_.live_objects(), 0);
    std::vector<std::string> read = files_.paths(FileOp::kRead);
    read.erase(std::remove(read.begin(), read.end(), program()), read.end());
    EXPECT_EQ(read, c.read);
    if (c.role != "server") {
      EXPECT_EQ(browsers_.window(window).title.size() > before.size(), c.presented);
    }
  }
  // The run mode is still read right (full screen from the configuration's 2), and the facade
  // holds the dispatcher file, not the configuration the run mode was read from.
  kernel_.stop_manager(kClientChannel.mapping);
  manager(kClientChannel, 0);
  reopen();
  ASSERT_EQ(select(kClient), client_config);
  EXPECT_TRUE(browsers_.window(client_window_).full_screen);
  BXMLNode option;
  EXPECT_EQ(BXMLFacade::Instance().GetSavePath(), client_dispatcher);
  EXPECT_EQ(BXMLFacade::Instance().SelectSingleNode("DispatherXML/IsActiveArea", &option), 1);
}

}  // namespace
}  // namespace vx
