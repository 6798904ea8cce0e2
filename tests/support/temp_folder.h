// A fresh, empty temporary folder for the life of the object, removed with everything in it at
// the end, GBK names included. Its path is a Windows path ending in a backslash, usable
// through the file port on both targets. It is made in the system's temporary folder: natively
// $TMPDIR (/tmp when unset), under Wine and on Windows the one GetTempPath names.
#pragma once

#include <filesystem>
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

// The process's current folder is `folder` for the life of the object, then the one before.
class InCurrentFolder {
 public:
  explicit InCurrentFolder(const TempFolder& folder) : before_(std::filesystem::current_path()) {
#ifdef _WIN32
    std::filesystem::current_path(folder.path());
#else
    std::filesystem::current_path(folder.host());
#endif
  }
  ~InCurrentFolder() { std::filesystem::current_path(before_); }
  InCurrentFolder(const InCurrentFolder&) = delete;
  InCurrentFolder& operator=(const InCurrentFolder&) = delete;

 private:
  std::filesystem::path before_;
};

#ifndef _WIN32
// Natively: while the object lives, the folder it is armed with is removed with everything in
// it also when SIGINT, SIGTERM, SIGHUP or SIGABRT ends the process (the runner stopping the
// program, a failed check, an uncaught exception); the signal then acts as it did before. For a
// fixture made once and kept for the life of the program, which no destructor removes when a
// signal ends it. One folder at a time in the process.
class RemovedOnSignal {
 public:
  RemovedOnSignal() = default;
  ~RemovedOnSignal();
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // False when the path is too long or another object holds the handlers.
  bool arm(const std::string& host_folder);

 private:
  bool armed_ = false;
};
#endif

}  // namespace vx::test
