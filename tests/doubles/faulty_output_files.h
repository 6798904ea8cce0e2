// Output files of the target that fail where a test says: the creation, one write (counted from
// 1 over all files) failing outright or writing one byte less, or one close (counted from 1).
#pragma once

#include "platform/output_files.h"
#include "platform/platform.h"

namespace vx::test {

class FaultyOutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override {
    return fail_create ? 0 : real().create(path);
  }
  long write(OutputFileHandle file, const void* data, std::size_t size) override {
    ++writes;
    if (writes == fail_write) return -1;
    if (writes == short_write && size > 0) return real().write(file, data, size - 1);
    return real().write(file, data, size);
  }
  bool close(OutputFileHandle file) override {
    ++closes;
    const bool closed = real().close(file);
    return closes != fail_close && closed;
  }

  bool fail_create = false;
  int fail_write = 0;   // the write that fails (0: none)
  int short_write = 0;  // the write that is one byte short (0: none)
  int fail_close = 0;   // the close that reports a failure, the file closed all the same (0: none)
  int writes = 0;
  int closes = 0;

 private:
  static OutputFilePort& real() { return native::output_files(); }
};

}  // namespace vx::test
