// The host side natively: the POSIX file port's drive letters over the Linux file system.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/posix/ports.h"
#include "support/paths.h"
#include "support/temp_folder.h"
#include "support/test_drive.h"

namespace vx::test {
namespace {
constexpr char kDriveLetter = 'X';
constexpr char kMissingLetter = 'Q';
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
  char pattern[] = "/tmp/vx-test-XXXXXX";
  if (!::mkdtemp(pattern)) return;
  host_ = pattern;
  path_ = windows_path(host_) + "\\";
}

TempFolder::~TempFolder() {
  std::error_code ec;
  if (!host_.empty()) std::filesystem::remove_all(host_, ec);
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
  posix::files().unmap_drive(kMissingLetter);
  return kMissingLetter;
}

}  // namespace vx::test
