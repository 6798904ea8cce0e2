// The log of an unattended run (--log FILE): what lands in the file for what the command writes.
#include "admin/run_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "admin/commands.h"

namespace vx::admin {
namespace {

class RunLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::string(VX_BINARY_DIR) + "/tests/unit/admin/run_log_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // A clock that counts: each line's stamp tells its order.
  RunLog::Clock counting() {
    return [this] { return "T" + std::to_string(++stamps_); };
  }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string path_;
  int stamps_ = 0;
};

TEST_F(RunLogTest, LinesAsTheConsoleGetsThem) {
  struct Case {
    const char* what;
    const char* written;
    const char* logged;  // between the start and the end line
  } cases[] = {
      {"lines, each stamped", "one\ntwo\n", "T2 one\r\nT3 two\r\n"},
      {"a line written in pieces is one line", "[1/2] RPG", "T2 [1/2] RPG\r\n"},
      {"a progress line rewritten in place: its last state, without the padding",
       "\r[1/2] RPG: 1/9\r[1/2] RPG: 9/9  \n", "T2 [1/2] RPG: 9/9\r\n"},
      {"empty lines of the report are left out", "report\n\n  \nend\n", "T2 report\r\nT3 end\r\n"},
      {"GBK text as it is (淺 ends in a backslash byte)", "\x9C\x5C\xB1\xED\n",
       "T2 \x9C\x5C\xB1\xED\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path_.c_str());
    stamps_ = 0;
    RunLog log(counting());
    ASSERT_TRUE(log.Open(path_, "VantoraAdmin sync"));
    // Byte by byte and whole: the split of the writes does not matter.
    for (const char* p = c.written; *p; ++p) {
      const char one[2] = {*p, 0};
      log.Write(one);
    }
    log.Close(kExitOk);
    const std::string end = "T" + std::to_string(stamps_) + " 结束: 退出码 0 (正常)\r\n";
    EXPECT_EQ(contents(), "T1 开始: VantoraAdmin sync\r\n" + std::string(c.logged) + end);
  }
}

TEST_F(RunLogTest, RunsAppendAndEachEndSaysItsStatus) {
  struct Run {
    const char* command;
    int status;
    const char* end;
  } runs[] = {
      {"VantoraAdmin sync", kExitProblem, "结束: 退出码 1 (有问题)"},
      {"VantoraAdmin sync RPG", kExitInterrupted, "结束: 退出码 3 (被 Ctrl+C 中止)"},
      {"VantoraAdmin check", kExitOk, "结束: 退出码 0 (正常)"},
  };
  std::string want;
  for (const Run& run : runs) {
    RunLog log([] { return std::string("T"); });
    ASSERT_TRUE(log.Open(path_, run.command));
    log.Write("line\n");
    EXPECT_TRUE(log.Close(run.status));
    want += std::string("T 开始: ") + run.command + "\r\nT line\r\nT " + run.end + "\r\n";
  }
  EXPECT_EQ(contents(), want);
}

TEST_F(RunLogTest, ALineLeftOpenIsLoggedBeforeTheEnd) {
  RunLog log(counting());
  ASSERT_TRUE(log.Open(path_, "VantoraAdmin sync"));
  log.Write("\r[2/2] RPG: 3/9");  // stopped mid-progress
  log.Close(kExitInterrupted);
  EXPECT_EQ(
      contents(),
      "T1 开始: VantoraAdmin sync\r\nT2 [2/2] RPG: 3/9\r\nT3 结束: 退出码 3 (被 Ctrl+C 中止)\r\n");
}

TEST_F(RunLogTest, AFileThatCannotBeOpenedIsRefused) {
  RunLog log(counting());
  EXPECT_FALSE(log.Open(path_ + ".missing-folder/run.log", "VantoraAdmin sync"));
  EXPECT_FALSE(log.is_open());
  log.Write("nothing\n");  // no file: ignored
  log.Close(kExitOk);
  EXPECT_EQ(stamps_, 0);
}

// A disk that fills during the run: the lines are lost, and Close says the log is incomplete
// (the program then reports it and does not end with success).
TEST_F(RunLogTest, ALogOnAFullDiskIsReportedIncomplete) {
  RunLog log(counting());
  if (!log.Open("/dev/full", "VantoraAdmin sync")) GTEST_SKIP() << "no /dev/full here";
  log.Write("[1/1] RPG: done\n");
  EXPECT_FALSE(log.Close(kExitOk));
  EXPECT_FALSE(log.is_open());
}

TEST_F(RunLogTest, TheLocalTimeStampsEachLine) {
  {
    RunLog log;
    ASSERT_TRUE(log.Open(path_, "VantoraAdmin check"));
    log.Close(kExitOk);
  }
  const std::string text = contents();
  ASSERT_EQ(text.size(),
            2 * 20 + std::string("开始: VantoraAdmin check\r\n结束: 退出码 0 (正常)\r\n").size());
  for (std::size_t at : {std::size_t(0), text.find("\r\n") + 2}) {
    const std::string stamp = text.substr(at, 20);
    SCOPED_TRACE(stamp);
    // YYYY-MM-DD HH:MM:SS and a blank
    for (std::size_t i = 0; i < stamp.size(); ++i) {
      const char c = stamp[i];
      if (i == 4 || i == 7)
        EXPECT_EQ(c, '-');
      else if (i == 10 || i == 19)
        EXPECT_EQ(c, ' ');
      else if (i == 13 || i == 16)
        EXPECT_EQ(c, ':');
      else
        EXPECT_TRUE(c >= '0' && c <= '9');
    }
  }
}

}  // namespace
}  // namespace vx::admin
