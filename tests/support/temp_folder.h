// A fresh, empty temporary folder for the life of the object, removed with everything in it at
// the end, GBK names included. Its path is a Windows path ending in a backslash, usable
// through the file port on both targets.
#pragma once

#include <string>

namespace vx::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when no folder could be made.
  const std::string& path() const { return path_; }
  // The folder's path on the host file system (see host_path), without a final separator.
  const std::string& host() const { return host_; }

 private:
  std::string path_;
  std::string host_;
};

}  // namespace vx::test
