// Support for Win32 tests that run under Wine: paths of build outputs and tool processes.
#pragma once

#include <windows.h>

#include <string>

namespace vx::test {

// The Windows path (drive Z:) of a path of the Linux side.
std::string wine_path(const std::string& host_path);

// The Windows path of a program or module built into <build>/bin.
std::string built_binary(const std::string& name);

// Removes a folder with everything in it (the path may end in a backslash or not).
void remove_tree(const std::string& folder);

// A fresh, empty temporary folder (ending in a backslash), removed with its files at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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
