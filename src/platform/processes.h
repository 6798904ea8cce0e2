// Programs the control starts and leaves to run on their own.
#pragma once

#include <string>

namespace vx {

class ProcessPort {
 public:
  virtual ~ProcessPort() = default;
  // Starts the program file `application` with the whole command line `command_line` (its first
  // argument names the program) and `work_dir` as its current folder, inheriting no handles, in
  // the caller's environment. The new process runs on independently: nothing of it is kept and
  // nothing waits for it. 0 or the system's error code (a Win32 error code; natively an errno
  // value), which error_text explains.
  virtual long create_process(const char* application, const char* command_line,
                              const char* work_dir) = 0;
  // The system's text for an error code of create_process, in the user's language; empty when
  // the system has none.
  virtual std::string error_text(long code) = 0;
};

}  // namespace vx
