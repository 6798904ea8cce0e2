// The launcher with the real process port under Wine: the recorder program (tools/recorder)
// tells what it was started as and where.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/win32/handles.h"
#include "support/control_fixture.h"
#include "win32/support/wine_support.h"

namespace vx {
namespace {

// Runs real programs through the control's LaunchProgram. The recorder is copied to the path under
// test, raises a named event once it runs, and leaves recorder.txt in its working folder for the
// test to compare.
class LauncherWin32Test : public test::ControlTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    work_ = folder_.path() + "work dir\\";
    ASSERT_TRUE(CreateDirectoryA(work_.c_str(), nullptr));
    // Manual-reset and created before any launch, so a recorder that starts quickly cannot signal
    // before there is something to wait on.
    started_.reset(CreateEventA(nullptr, TRUE, FALSE, "vx-recorder-started"));
    ASSERT_TRUE(started_.valid());
  }

  // A copy of the recorder at `path`.
  void recorder_at(const std::string& path) {
    ASSERT_TRUE(CopyFileA(test::built_binary("recorder.exe").c_str(), path.c_str(), FALSE))
        << path << " " << GetLastError();
  }

  test::TempFolder folder_;
  std::string work_;
  win32::Handle started_;
};

TEST_F(LauncherWin32Test, APathWithBlanksStartsExactlyThatProgramInTheWorkingFolder) {
  ASSERT_TRUE(CreateDirectoryA((folder_.path() + "My Programs").c_str(), nullptr));
  const std::string program = folder_.path() + "My Programs\\rec.exe";
  recorder_at(program);
  // An unquoted command line would name this one.
  recorder_at(folder_.path() + "My.exe");

  ASSERT_TRUE(ctrl().LaunchProgram(program, work_));
  // LaunchProgram's return does not show that the recorder has run, so its file is read only after
  // the event.
  ASSERT_EQ(WaitForSingleObject(started_.get(), 20000), WAIT_OBJECT_0);
  std::string folder = work_;
  // The recorder reports its current folder without the final backslash that work_ carries.
  folder.pop_back();
  // Three lines: the program's path, its command line with the path in quotes, and the working
  // folder.
  EXPECT_EQ(test::read_text_file(work_ + "recorder.txt"),
            program + "\n\"" + program + "\"\n" + folder + "\n");
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(LauncherWin32Test, AMissingProgramIsNamedAndNotStarted) {
  const std::string missing = folder_.path() + "BrellinCln.exe";
  EXPECT_FALSE(ctrl().LaunchProgram(missing, work_));
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, missing + " 不存在");
  EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
  EXPECT_EQ(boxes[0].style, mb::kIconWarning);
}

// A folder exists, so it passes the check that catches a missing program and fails only when the
// process is created. The box then has the information icon, not the warning one.
TEST_F(LauncherWin32Test, AFolderFailsAtCreationWithTheSystemsText) {
  ProcessPort& real = *native_platform().processes;
  // The same call made directly on the real port gives the code whose text is expected, so the
  // test depends on neither a fixed code nor the system's language.
  const long code =
      real.create_process(work_.c_str(), ("\"" + work_ + "\"").c_str(), work_.c_str());
  ASSERT_NE(code, 0);
  const std::string text = real.error_text(code);
  ASSERT_FALSE(text.empty()) << "no system text for " << code;

  EXPECT_FALSE(ctrl().LaunchProgram(work_, work_));
  auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
  EXPECT_EQ(boxes[0].style, mb::kIconInformation);
}

TEST_F(LauncherWin32Test, AnErrorCodeWithoutATextGivesNone) {
  EXPECT_EQ(native_platform().processes->error_text(0x2BADBEEF), "");
  // A known code does give a text, so the empty one above is not simply what every code gets.
  EXPECT_NE(native_platform().processes->error_text(2), "");
}

}  // namespace
}  // namespace vx
