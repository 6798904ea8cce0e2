// The log of an unattended run (`--log FILE`): every line the command writes to its standard
// output and error is appended to FILE behind the local time, between a line for the run's
// start (the command line) and one for its end (the exit status), so that a scheduled task's
// run can be read the next morning. A progress line rewritten in place ("\r") is logged once,
// in its last state. The file is GBK text, as the console's.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace vx::admin {

class RunLog {
 public:
  // The time stamp put before each line; the local time "YYYY-MM-DD HH:MM:SS" unless a test
  // gives another.
  using Clock = std::function<std::string()>;

  explicit RunLog(Clock clock = nullptr);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Opens `path` for appending and logs the start of `command_line`. False (and nothing
  // written) when the file cannot be opened.
  bool Open(const std::string& path, const std::string& command_line);
  bool is_open() const { return file_ != nullptr; }

  // Text as the console gets it: complete lines are logged; the rest waits for its end.
  void Write(const char* text);

  // Logs what is pending, then the run's end with its exit status, and closes the file. False
  // when a line of the run could not be written (a full disk) or the file did not close: the
  // log is incomplete.
  bool Close(int exit_status);

 private:
  void line(const std::string& text);

  Clock clock_;
  std::FILE* file_ = nullptr;
  std::string pending_;  // the current line, from its last "\r" on
  bool write_failed_ = false;
};

// The process's log while a command runs with --log: Out and Err (console.h) also write to it.
// Null when there is none.
RunLog* ActiveRunLog();
void SetActiveRunLog(RunLog* log);

}  // namespace vx::admin
