// Natively: temporary folders are made in $TMPDIR, and a folder armed for removal on a signal
// goes when one of those signals ends the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// TMPDIR is `value` (unset when empty) for the life of the object, then what it was.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& value) {
    // The text is copied because a later setenv may overwrite or free what getenv returned.
    if (const char* v = std::getenv("TMPDIR")) before_ = v;
    if (value.empty()) {
      ::unsetenv("TMPDIR");
    } else {
      ::setenv("TMPDIR", value.c_str(), 1);
    }
  }
  ~ScopedTmpdir() {
    if (before_) {
      ::setenv("TMPDIR", before_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  // No value means the variable was unset, which differs from being set to an empty text; the
  // destructor needs that difference to put things back.
  std::optional<std::string> before_;
};

TEST(TempFolderPosix, IsMadeInTmpdir) {
  // Made before TMPDIR is changed, to serve as a parent directory that is known to exist.
  TempFolder base;
  ASSERT_FALSE(base.host().empty());
  struct {
    std::string tmpdir, parent;
  } cases[] = {
      {base.host(), base.host()},
      {base.host() + "//", base.host()},
      {"", "/tmp"},
  };
  for (const auto& c : cases) {
    ScopedTmpdir tmpdir(c.tmpdir);
    std::string host;
    {
      // The inner scope ends the folder's life, so the check after it sees what the destructor
      // left on disk.
      TempFolder folder;
      host = folder.host();
      ASSERT_FALSE(host.empty()) << c.tmpdir;
      EXPECT_EQ(fs::path(host).parent_path(), fs::path(c.parent)) << c.tmpdir;
      // rfind with start position 0 can match only at the beginning, which makes this a prefix
      // test.
      EXPECT_EQ(fs::path(host).filename().string().rfind("vx-test-", 0), 0u) << host;
      EXPECT_TRUE(fs::is_directory(host)) << host;
    }
    EXPECT_FALSE(fs::exists(host)) << host;
  }
}

// Fills `folder` with more names than one directory read returns, nested folders, a GBK name
// and a read-only file.
void fill(const std::string& folder) {
  const fs::path root(folder);
  fs::create_directories(root / "a" / "b" / "c");
  for (int i = 0; i < 300; ++i) {
    std::ofstream(root / "a" / ("icon-with-a-longer-name-" + std::to_string(i) + ".ico")) << "x";
  }
  std::ofstream(root / "a" / "b" / "c" / "\xD3\xCE\xCF\xB7.ico") << "x";
  std::ofstream(root / "top.exe") << "x";
  ::chmod((root / "top.exe").c_str(), 0444);
}

// Runs `body` in a child process and returns its wait status.
int in_child(const std::function<void()>& body) {
  // fork copies unwritten stdio buffers into the child. Emptying them first leaves nothing that
  // could be printed twice.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // If the body returns, the child leaves through _exit(0) without unwinding into the parent's
    // frames. The child's copy of the test's TempFolder is therefore not destroyed, and the folder
    // stays for the parent to check.
    body();
    ::_exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

// _exit may be called from a signal handler, where exit may not. 77 differs from 0, the body ran
// to its end, and from 1, the folder could not be armed.
void exit_77(int) { ::_exit(77); }

TEST(RemovedOnSignal, EachSignalRemovesTheFolderThenEndsTheProcessAsBefore) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) {
    TempFolder folder;
    fill(folder.host());
    // Its own handler first: it still runs after the removal.
    const int with_handler = in_child([&] {
      ::signal(sig, exit_77);
      RemovedOnSignal removal;
      // This round arms the folder with a trailing slash, the next one without; both spellings
      // have to work.
      if (!removal.arm(folder.host() + "/")) ::_exit(1);
      ::raise(sig);
    });
    EXPECT_TRUE(WIFEXITED(with_handler) && WEXITSTATUS(with_handler) == 77)
        << strsignal(sig) << ": status " << with_handler;
    EXPECT_FALSE(fs::exists(folder.host())) << strsignal(sig);

    // The first child removed the folder, so it is built again at the path the TempFolder still
    // owns.
    fs::create_directories(folder.host());
    fill(folder.host());
    // A child inherits its parent's signal settings, SIGHUP being ignored under nohup for example,
    // so the default is set outright.
    const int by_default = in_child([&] {
      ::signal(sig, SIG_DFL);
      RemovedOnSignal removal;
      if (!removal.arm(folder.host())) ::_exit(1);
      ::raise(sig);
    });
    // The child has to die of the signal itself. A plain exit after the removal would hide the
    // cause from whoever waits for the process.
    EXPECT_TRUE(WIFSIGNALED(by_default) && WTERMSIG(by_default) == sig)
        << strsignal(sig) << ": status " << by_default;
    EXPECT_FALSE(fs::exists(folder.host())) << strsignal(sig);
  }
}

TEST(RemovedOnSignal, KeepsTheFolderWhenTheSignalIsIgnoredOrAfterItsLife) {
  TempFolder folder;
  fill(folder.host());
  const int ignored = in_child([&] {
    ::signal(SIGHUP, SIG_IGN);
    RemovedOnSignal removal;
    if (!removal.arm(folder.host())) ::_exit(1);
    ::raise(SIGHUP);
  });
  // An ignored signal lets raise() return, so the body ends and the status is 0. The removal
  // object is also destroyed on that way out, and that must not delete the folder either.
  EXPECT_TRUE(WIFEXITED(ignored) && WEXITSTATUS(ignored) == 0) << "status " << ignored;
  EXPECT_TRUE(fs::exists(folder.host() + "/a/b/c"));

  const int after = in_child([&] {
    ::signal(SIGTERM, SIG_DFL);
    {
      // The inner scope ends the object before the signal is raised; SIGTERM then ends the process
      // and the folder remains.
      RemovedOnSignal removal;
      if (!removal.arm(folder.host())) ::_exit(1);
    }
    ::raise(SIGTERM);
  });
  EXPECT_TRUE(WIFSIGNALED(after) && WTERMSIG(after) == SIGTERM) << "status " << after;
  EXPECT_TRUE(fs::exists(folder.host() + "/a/b/c"));
}

TEST(RemovedOnSignal, OneFolderAtATime) {
  // A path of 5000 characters is refused. The refused object must not hold on to the single place,
  // or the arm() of `a` below would fail.
  EXPECT_FALSE(RemovedOnSignal().arm(std::string(5000, 'x')));
  TempFolder first, second;
  // The optional lets the test end this object's life with reset() while `b` lives on.
  std::optional<RemovedOnSignal> a(std::in_place);
  ASSERT_TRUE(a->arm(first.host()));
  EXPECT_FALSE(a->arm(second.host()));
  RemovedOnSignal b;
  EXPECT_FALSE(b.arm(second.host()));
  // The place is taken for the whole process, not for one object, and is given up by the
  // destructor. `b`, refused a moment ago, can then arm.
  a.reset();
  EXPECT_TRUE(b.arm(second.host()));
}

}  // namespace
}  // namespace vx::test
