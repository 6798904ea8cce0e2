#include "platform/processes.h"

#include <errno.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/platform.h"

extern char** environ;

namespace vx::posix {

class Processes final : public ProcessPort {
 public:
  long create_process(const char* application, const char* command_line,
                      const char* work_dir) override;
  std::string error_text(long code) override;
};
namespace {

// The arguments of a command line: blanks and tabs separate them, double quotes group blanks
// into one and are dropped.
std::vector<std::string> split_arguments(const std::string& line) {
  std::vector<std::string> args;
  std::string arg;
  bool quoted = false, in_arg = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_arg) args.push_back(arg);
      arg.clear();
      in_arg = false;
    } else {
      arg += c;
      in_arg = true;
    }
  }
  if (in_arg) args.push_back(arg);
  return args;
}

class SpawnActions {
 public:
  SpawnActions() { ok_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~SpawnActions() {
    if (ok_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

}  // namespace

long Processes::create_process(const char* application, const char* command_line,
                               const char* work_dir) {
  // Both paths are Windows paths: the installed file port says where they lead on this host.
  std::string program, folder;
  if (!application || platform().files->loader_path(application, &program) != 0) return ENOENT;
  if (work_dir && platform().files->loader_path(work_dir, &folder) != 0) return ENOENT;

  std::vector<std::string> args = split_arguments(command_line ? command_line : "");
  if (args.empty()) args.push_back(program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  SpawnActions actions;
  if (!actions.ok()) return ENOMEM;
  if (work_dir) {
    if (int rc = posix_spawn_file_actions_addchdir_np(actions.get(), folder.c_str())) return rc;
  }
  pid_t child = 0;
  if (int rc = posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ))
    return rc;
  // Nothing waits for the program; a thread of its own collects its end so that no finished
  // child is left behind.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return 0;
}

std::string Processes::error_text(long code) {
  char buffer[256] = {};
  // The GNU strerror_r gives a text of its own or fills the buffer.
  const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  return text ? std::string(text) : std::string();
}

}  // namespace vx::posix

namespace vx::native {

ProcessPort& processes() {
  static posix::Processes port;
  return port;
}

}  // namespace vx::native
