// Real folders for the readers of menu files: a temporary folder made once per process, with
// drive letters mapped to folders inside it through the POSIX file port, removed at the end
// (also when a failed check aborts the run, and when libFuzzer ends the run itself).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "common/check.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/posix/files.h"
#include "platform/ui.h"
#include "support/temp_folder.h"

namespace vx::fuzz {

// Message boxes and debugger output of the readers, counted and dropped: a long run would
// otherwise fill the error output, or the memory of a recording double.
class QuietUi final : public UserInterfacePort {
 public:
  int message_box(WindowHandle, const char*, const char*, std::uint32_t) override {
    ++boxes;
    return 0;
  }
  void debug_output(const char*) override {}
  long boxes = 0;
};

// A folder removed by a helper process once this process has ended, however it ends: libFuzzer
// ends a run on a sanitizer report, a timeout or a memory bound with _Exit, which runs no
// destructor and raises no signal. The helper waits for the end of a pipe that only this
// process holds open.
class RemovedAfterExit {
 public:
  bool arm(const std::string& host_folder) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const char* const argv[] = {"rm", "-rf", "--", host_folder.c_str(), nullptr};
    const pid_t pid = ::fork();
    if (pid < 0) {
      ::close(ends[0]);
      ::close(ends[1]);
      return false;
    }
    if (pid == 0) {
      // Calls safe after a fork of a process with threads only. The helper outlives a stop by
      // the terminal or the runner, and holds none of the runner's output pipes.
      struct sigaction ignore = {};
      ignore.sa_handler = SIG_IGN;
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(sig, &ignore, nullptr);
      ::close(ends[1]);
      const int null = ::open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2 && null >= 0; ++fd) ::dup2(null, fd);
      char byte;
      for (;;) {
        const ssize_t n = ::read(ends[0], &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR)) break;
      }
      ::execv("/bin/rm", const_cast<char* const*>(argv));
      ::_exit(1);
    }
    ::close(ends[0]);  // the write end stays open until the process ends
    return true;
  }
};

class MenuFolders {
 public:
  MenuFolders() {
    if (folder_.path().empty() || !removed_.arm(folder_.host()) || !after_exit_.arm(folder_.host()))
      fail("no temporary folder");
  }
  // The Windows path of the temporary folder, ending in a backslash.
  const std::string& path() const { return folder_.path(); }
  // Maps the letter to a new folder `name` inside the temporary one; "X:\".
  std::string map_drive(char letter, const std::string& name) {
    const std::string host = folder_.host() + "/" + name;
    if (platform().files->create_directory((folder_.path() + name).c_str()) != 0)
      fail("no drive folder");
    posix::files().map_drive(letter, host);
    return std::string(1, letter) + ":\\";
  }
  static void write(const std::string& path, const std::string& bytes) {
    if (platform().files->write_file(path.c_str(), bytes) != 0) fail("a file could not be written");
  }

 private:
  test::TempFolder folder_;
  test::RemovedOnSignal removed_;
  RemovedAfterExit after_exit_;
};

}  // namespace vx::fuzz
