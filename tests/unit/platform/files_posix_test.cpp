// The POSIX file port's write: the bytes are flushed to the disk before the file is closed, and
// a flush that fails fails the write. A FIFO takes the bytes but cannot be flushed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

TEST(PosixFilesPort, AWriteWhoseFlushFailsHasFailed) {
  test::TempFolder folder;
  ASSERT_FALSE(folder.host().empty());
  const std::string fifo = folder.host() + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_NE(native_platform().files->write_file((folder.path() + "pipe").c_str(), "bytes"), 0);
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5) << "the bytes themselves went";
  ::close(reader);
}

}  // namespace
}  // namespace vx
