// A drive letter mapped to a fresh, empty temporary folder for the life of the object, so code
// under test runs on real folders under a real drive root. Natively the POSIX file port maps
// the letter; under Wine the mount manager defines the drive; on Windows DefineDosDevice does.
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace vx::test {

class TestDrive {
 public:
  TestDrive();
  ~TestDrive();
  TestDrive(const TestDrive&) = delete;
  TestDrive& operator=(const TestDrive&) = delete;

  // False when no letter could be mapped (the reason is in error()).
  bool ready() const { return letter_ != 0; }
  const std::string& error() const { return error_; }
  char letter() const { return letter_; }
  // "X:\"
  std::string root() const { return std::string(1, letter_) + ":\\"; }
  // The temporary folder the letter names.
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  char letter_ = 0;
  std::string error_;
};

// A drive letter that names no drive.
char missing_drive_letter();

}  // namespace vx::test
