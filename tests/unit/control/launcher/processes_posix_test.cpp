// The POSIX process port against a real program (the native recorder): what the started
// program sees, and the errors of starts that fail.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "platform/processes.h"
#include "support/paths.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

// What the recorder writes into the FIFO of its current folder: the whole record, or empty when
// it did not write within ten seconds.
std::string await_record(int fifo) {
  std::string record;
  for (;;) {
    pollfd p{fifo, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return {};
    char buf[4096];
    ssize_t n = read(fifo, buf, sizeof buf);
    if (n > 0) {
      record.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (p.revents & POLLHUP)) {
      if (!record.empty()) return record;
      if (p.revents & POLLHUP) return {};
    } else if (errno != EAGAIN && errno != EINTR) {
      return {};
    }
  }
}

class PosixProcessesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.host().empty()); }
  ProcessPort& port() { return *native_platform().processes; }
  test::TempFolder folder_;
};

TEST_F(PosixProcessesTest, TheProgramOfAPathWithBlanksStartsInTheWorkingFolder) {
  const std::string programs = folder_.host() + "/My Programs";
  const std::string work = folder_.host() + "/work dir";
  ASSERT_TRUE(std::filesystem::create_directories(programs));
  ASSERT_TRUE(std::filesystem::create_directories(work));
  std::filesystem::copy_file(VX_RECORDER, programs + "/rec");
  ASSERT_EQ(mkfifo((work + "/recorder.fifo").c_str(), 0600), 0) << strerror(errno);
  int fifo = open((work + "/recorder.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);

  const std::string program = test::windows_path(programs + "/rec");
  EXPECT_EQ(port().create_process(program.c_str(), ("\"" + program + "\"").c_str(),
                                  test::windows_path(work).c_str()),
            0);
  const std::string record = await_record(fifo);
  close(fifo);
  // Its program file, its one argument (the path, quotes gone) and its current folder.
  EXPECT_EQ(record, programs + "/rec\n" + program + "\n" + work + "\n");
}

TEST_F(PosixProcessesTest, AFailedStartGivesTheErrorAndTheSystemsText) {
  struct Case {
    const char* name;
    std::string path;
    long code;
  } cases[] = {
      {"missing program", folder_.path() + "none", ENOENT},
      {"a folder", folder_.path(), EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(port().create_process(c.path.c_str(), ("\"" + c.path + "\"").c_str(),
                                    folder_.path().c_str()),
              c.code);
    EXPECT_EQ(port().error_text(c.code), strerror(static_cast<int>(c.code)));
  }
}

}  // namespace
}  // namespace vx
