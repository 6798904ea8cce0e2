#include "admin/run_log.h"

#include <ctime>

#include "admin/commands.h"

namespace vx::admin {

namespace {

RunLog* g_active = nullptr;

std::string local_time() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char text[32] = "0000-00-00 00:00:00";  // no local time to be had
  if (t) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", t);
  return text;
}

// The exit statuses in the menu's language, as the help text gives them.
const char* status_meaning(int status) {
  switch (status) {
    case kExitOk:
      return "正常";
    case kExitProblem:
      return "有问题";
    case kExitUsage:
      return "命令行有误";
    case kExitInterrupted:
      return "被 Ctrl+C 中止";
    default:
      return "未知";
  }
}

}  // namespace

RunLog::RunLog(Clock clock) : clock_(clock ? std::move(clock) : Clock(local_time)) {}

RunLog::~RunLog() {
  if (file_) std::fclose(file_);
}

bool RunLog::Open(const std::string& path, const std::string& command_line) {
  if (file_) return false;
  file_ = std::fopen(path.c_str(), "ab");
  if (!file_) return false;
  line("开始: " + command_line);
  return true;
}

void RunLog::Write(const char* text) {
  if (!file_ || !text) return;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      line(pending_);
      pending_.clear();
    } else if (*c == '\r') {
      pending_.clear();  // rewritten in place: only its last state counts
    } else {
      pending_ += *c;
    }
  }
}

bool RunLog::Close(int exit_status) {
  if (!file_) return true;
  if (!pending_.empty()) {
    line(pending_);
    pending_.clear();
  }
  char status[64];
  std::snprintf(status, sizeof status, "结束: 退出码 %d (%s)", exit_status,
                status_meaning(exit_status));
  line(status);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return closed && !write_failed_;
}

void RunLog::line(const std::string& text) {
  // A progress line is padded with blanks to cover a longer one: the blanks are not logged,
  // nor are empty lines (the report's spacing).
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return;
  const std::string shown = text.substr(0, end + 1);
  const std::string entry = clock_() + " " + shown + "\r\n";
  // Flushed line by line: a run ended by the system still leaves what it wrote.
  if (std::fwrite(entry.data(), 1, entry.size(), file_) != entry.size() || std::fflush(file_) != 0)
    write_failed_ = true;
}

RunLog* ActiveRunLog() { return g_active; }
void SetActiveRunLog(RunLog* log) { g_active = log; }

}  // namespace vx::admin
