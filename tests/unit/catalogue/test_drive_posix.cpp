/*
 * Maps a fresh temporary folder to a fixed drive letter in the POSIX file port, and takes both
 * away again when the TestDrive ends.
 */
#include <stdlib.h>

#include <filesystem>

#include "platform/posix/ports.h"
#include "unit/catalogue/test_drive.h"

namespace vx::test {
namespace {
constexpr char kLetter = 'X';
constexpr char kMissing = 'Q';
}  // namespace

TestDrive::TestDrive() {
  // An array, not a pointer to a literal, because mkdtemp writes the final name over the X
  // characters.
  char pattern[] = "/tmp/vx-catalogue-XXXXXX";
  if (!::mkdtemp(pattern)) {
    error_ = "mkdtemp failed";
    return;
  }
  folder_ = pattern;
  posix::files().map_drive(kLetter, folder_);
  letter_ = kLetter;
}

TestDrive::~TestDrive() {
  if (letter_) posix::files().unmap_drive(letter_);
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::string TestDrive::host_path(const std::string& windows_path) const {
  std::string host;
  return posix::files().to_host(windows_path.c_str(), &host) ? host : std::string();
}

char missing_drive_letter() {
  // Unmapped first, so that an earlier mapping cannot make the letter exist.
  posix::files().unmap_drive(kMissing);
  return kMissing;
}

}  // namespace vx::test
