// The host side natively: the POSIX file port's drive letters over the Linux file system.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "platform/posix/files.h"
#include "support/paths.h"
#include "support/temp_folder.h"
#include "support/test_drive.h"

namespace vx::test {
namespace {
constexpr char kDriveLetter = 'X';
constexpr char kMissingLetter = 'Q';

// What the handler of RemovedOnSignal reads: written before its handlers go in.
char removal_folder[4096];
// The handler clears this before it starts removing, so a later signal doesn't begin the removal
// again.
volatile sig_atomic_t removal_armed = 0;
// Held by at most one armed object, because the folder name and the saved actions exist once per
// process.
std::atomic<bool> removal_taken{false};
constexpr int kRemovalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};
constexpr std::size_t kRemovalCount = std::size(kRemovalSignals);
struct sigaction removal_before[kRemovalCount];
bool removal_installed[kRemovalCount];

bool dot_name(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Empties the open folder `dir` with system calls alone, as a signal handler may. It passes
// over the folder until a pass removes nothing, so names a removal moves in the listing go too.
void empty_folder(int dir, int depth) {
  // On the stack, since a handler may not allocate. Starting from depth 16, at most 17 of these
  // buffers (about 34 KB) are live at once.
  alignas(dirent64) char buffer[2048];
  for (bool removed = true; removed;) {
    removed = false;
    if (::lseek(dir, 0, SEEK_SET) < 0) return;
    for (ssize_t n; (n = ::getdents64(dir, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        if (dot_name(entry->d_name)) continue;
        // Tried first on every entry, so a symbolic link goes itself and its target stays. Linux
        // answers EISDIR for a folder, which leads to the descent below; an entry failing
        // otherwise is left.
        if (::unlinkat(dir, entry->d_name, 0) == 0) {
          removed = true;
          continue;
        }
        if (errno != EISDIR || depth == 0) continue;
        const int sub =
            ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) continue;
        empty_folder(sub, depth - 1);
        ::close(sub);
        // Counts only when the folder really went: setting `removed` for one that cannot be
        // emptied would keep the passes going forever.
        if (::unlinkat(dir, entry->d_name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
  }
}

void remove_then_resignal(int sig) {
  // The calls below overwrite errno, which the interrupted code may be about to read.
  const int saved = errno;
  if (removal_armed) {
    removal_armed = 0;
    const int dir = ::open(removal_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
      empty_folder(dir, 16);
      ::close(dir);
      ::rmdir(removal_folder);
    }
  }
  // The signal is blocked while this runs: raised again, it acts as before once this returns.
  for (std::size_t i = 0; i < kRemovalCount; ++i) {
    if (kRemovalSignals[i] == sig && removal_installed[i]) {
      ::sigaction(sig, &removal_before[i], nullptr);
    }
  }
  errno = saved;
  ::raise(sig);
}

}  // namespace

std::string host_path(std::string_view windows_path) {
  std::string host;
  return posix::files().to_host(std::string(windows_path).c_str(), &host) ? host : std::string();
}

bool running_under_wine() { return false; }

bool set_read_only(const std::string& windows_path) {
  const std::string host = host_path(windows_path);
  return !host.empty() && ::chmod(host.c_str(), 0444) == 0;
}

TempFolder::TempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::error_code ec;
  // A relative "tmp" would otherwise turn into "Z:tmp", which has no root after the drive letter.
  if (base.front() != '/') base = std::filesystem::absolute(base, ec).string();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // For the base "/" the prefix is dropped, giving "/vx-test-XXXXXX" instead of a doubled slash.
  std::string pattern = (base == "/" ? "" : base) + "/vx-test-XXXXXX";
  // Fills in the X's in place, so `pattern` is the real name afterwards. On failure both paths
  // stay empty, which is how callers notice.
  if (!::mkdtemp(pattern.data())) return;
  host_ = pattern;
  path_ = windows_path(host_) + "\\";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!host_.empty()) std::filesystem::remove_all(host_, ec);
}

bool RemovedOnSignal::arm(const std::string& host_folder) {
  std::string folder = host_folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Keeps one byte for the closing zero: 4095 characters fit, 4096 are refused.
  if (armed_ || folder.empty() || folder.size() >= sizeof removal_folder) return false;
  bool taken = false;
  if (!removal_taken.compare_exchange_strong(taken, true)) return false;
  std::memcpy(removal_folder, folder.c_str(), folder.size() + 1);
  removal_armed = 1;
  struct sigaction action = {};
  action.sa_handler = remove_then_resignal;
  // Blocks other signals during the removal, so no second handler interrupts it on this thread.
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < kRemovalCount; ++i) {
    // The array outlives each object, so a value left by an earlier one must not make the
    // destructor restore a signal skipped here.
    removal_installed[i] = false;
    // A signal the process was started with ignored stays ignored.
    if (::sigaction(kRemovalSignals[i], nullptr, &removal_before[i]) != 0) continue;
    // sa_handler is meaningful only without SA_SIGINFO; with it, the action holds a sa_sigaction
    // pointer.
    if (!(removal_before[i].sa_flags & SA_SIGINFO) && removal_before[i].sa_handler == SIG_IGN) {
      continue;
    }
    removal_installed[i] = ::sigaction(kRemovalSignals[i], &action, nullptr) == 0;
  }
  armed_ = true;
  return true;
}

RemovedOnSignal::~RemovedOnSignal() {
  if (!armed_) return;
  // The old actions return before `removal_taken` is freed; otherwise the next object could save
  // this handler as the one to restore.
  for (std::size_t i = 0; i < kRemovalCount; ++i) {
    if (removal_installed[i]) ::sigaction(kRemovalSignals[i], &removal_before[i], nullptr);
  }
  removal_armed = 0;
  removal_taken = false;
}

TestDrive::TestDrive() {
  if (folder_.path().empty()) {
    error_ = "no temporary folder";
    return;
  }
  posix::files().map_drive(kDriveLetter, folder_.host());
  letter_ = kDriveLetter;
}

TestDrive::~TestDrive() {
  if (letter_) posix::files().unmap_drive(letter_);
}

char missing_drive_letter() {
  // Drops any mapping a test gave this letter, so it names no drive on return.
  posix::files().unmap_drive(kMissingLetter);
  return kMissingLetter;
}

}  // namespace vx::test
