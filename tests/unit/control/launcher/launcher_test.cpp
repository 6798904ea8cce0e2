// The control's program launcher over the process double: what is started, and what the user
// is told when a start fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doubles/fake_control_host.h"
#include "doubles/fake_processes.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/control_fixture.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

constexpr WindowHandle kWindow = 0x5150;

class LauncherTest : public test::ControlTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    Platform ports = platform();
    ports.processes = &processes_;
    with_processes_ = std::make_unique<ScopedPlatform>(ports);
    ctrl().set_host(&host_);
    program_ = folder_.path() + "BrellinCln.exe";
    work_ = folder_.path() + "GameMenu\\";
    ASSERT_EQ(files_.write_file(program_.c_str(), "MZ"), 0);
    ASSERT_EQ(files_.create_directory(work_.c_str()), 0);
  }
  void TearDown() override {
    ControlTest::TearDown();
    with_processes_.reset();
  }

  test::TempFolder folder_;
  test::FakeProcesses processes_;
  test::FakeControlHost host_{kWindow};
  std::unique_ptr<ScopedPlatform> with_processes_;
  std::string program_, work_;
};

TEST_F(LauncherTest, StartsTheProgramQuotedAsItsWholeCommandLineInTheWorkingFolder) {
  EXPECT_TRUE(ctrl().LaunchProgram(program_, work_));
  auto starts = processes_.starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].application, program_);
  EXPECT_EQ(starts[0].command_line, "\"" + program_ + "\"");
  EXPECT_EQ(starts[0].work_dir, work_);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(LauncherTest, AnEmptyPathOrFolderStartsNothingAndSaysNothing) {
  struct Case {
    std::string exe, dir;
  } cases[] = {{"", work_}, {program_, ""}, {"", ""}};
  for (const Case& c : cases) {
    EXPECT_FALSE(ctrl().LaunchProgram(c.exe, c.dir)) << c.exe << "|" << c.dir;
  }
  EXPECT_TRUE(processes_.starts().empty());
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(LauncherTest, AMissingProgramIsNamedInAWarningOnTheControlsWindow) {
  // 淺 ends in the byte of a backslash: the path is shown byte for byte.
  const std::string missing = folder_.path() + "淺\\BrellinCln.exe";
  EXPECT_FALSE(ctrl().LaunchProgram(missing, work_));
  EXPECT_TRUE(processes_.starts().empty());
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, kWindow);
  EXPECT_EQ(boxes[0].text, missing + " 不存在");
  EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
  EXPECT_EQ(boxes[0].style, mb::kIconWarning);
}

TEST_F(LauncherTest, AFailedStartShowsTheSystemsTextForItsCode) {
  // A folder passes the existence check; its start is what fails.
  processes_.fail_with(5);
  processes_.set_error_text(5, "拒绝访问。\r\n");
  EXPECT_FALSE(ctrl().LaunchProgram(work_, work_));
  ASSERT_EQ(processes_.starts().size(), 1u);
  EXPECT_EQ(processes_.starts()[0].application, work_);
  EXPECT_EQ(processes_.texts_asked(), std::vector<long>{5});
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, kWindow);
  EXPECT_EQ(boxes[0].text, "拒绝访问。\r\n");
  EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
  EXPECT_EQ(boxes[0].style, mb::kIconInformation);
}

TEST_F(LauncherTest, AFailedStartWithoutASystemTextShowsNothing) {
  processes_.fail_with(1234);
  EXPECT_FALSE(ctrl().LaunchProgram(program_, work_));
  EXPECT_EQ(processes_.texts_asked(), std::vector<long>{1234});
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(LauncherTest, WithoutAHostTheMessageHasNoOwner) {
  ctrl().set_host(nullptr);
  EXPECT_FALSE(ctrl().LaunchProgram(program_ + ".gone", work_));
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, 0u);
}

}  // namespace
}  // namespace vx
