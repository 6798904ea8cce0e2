// Support for Win32 tests that run under Wine: paths of build outputs, shell links and tool
// processes. The
// support of both targets (paths, temporary folders) comes with it.
#pragma once

#include <windows.h>

#include <string>

#include "support/paths.h"
#include "support/temp_folder.h"

namespace vx::test {

// The Windows path of a program or module built into <build>/bin.
std::string built_binary(const std::string& name);

// Saves a shell link to `target` at `link` through the shell link object, as the shell would.
HRESULT make_link(const std::string& link, const std::string& target);

// Reads a whole file; empty when it cannot be read.
std::string read_text_file(const std::string& path);

// A tool of <build>/bin run as a child process for the life of the object. The tool is given
// "--ready-event <name>" and must set that event once it is ready.
class ToolProcess {
 public:
  ToolProcess(const std::string& tool, const std::string& arguments);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;
  bool ready() const { return ready_; }
  // Waits for the tool to end by itself; its exit code, or -1 when it does not end in time.
  long wait_exit(DWORD milliseconds);

 private:
  PROCESS_INFORMATION pi_{};
  bool ready_ = false;
};

}  // namespace vx::test
