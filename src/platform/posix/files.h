// The POSIX files port, the one port class a test names itself (to map drive letters).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/files.h"

namespace vx::posix {

// Windows paths on a Linux file system: a drive letter maps to a host folder (Z: is "/", as
// under Wine), '\' separates components, a path without a drive is relative to the working
// folder, a network path (leading '\\') does not exist. Names are bytes (GBK on disk).
class Files final : public FilePort {
 public:
  Files();
  void map_drive(char letter, const std::string& host_folder);
  void unmap_drive(char letter);
  // The host path for a Windows path; false when its drive is not mapped or it is a network
  // path.
  bool to_host(const char* path, std::string* host) const;
  // The Windows path (on Z:) of a host path.
  static std::string to_windows(const std::string& host_path);

  std::uint32_t attributes(const char* path) override;
  long create_directory(const char* path) override;
  long find(const char* pattern, std::vector<DirEntry>* entries) override;
  long copy_file(const char* from, const char* to, bool fail_if_exists) override;
  long delete_file(const char* path) override;
  long read_file(const char* path, std::string* contents) override;
  long read_file_denying_writers(const char* path, std::string* contents) override;
  long read_file_denying_writers_sized(const char* path, std::size_t front, std::string* contents,
                                       const FileBlockSink& sink) override;
  long write_file(const char* path, const std::string& contents) override;
  long write_new_file(const char* path, const std::string& contents, bool* created) override;
  long replace_file(const char* from, const char* to) override;
  // The host path: the loader takes host paths only.
  long loader_path(const char* path, std::string* loader) override;
  long stamp(const char* path, FileStamp* stamp) override;

 private:
  mutable std::mutex mutex_;
  std::map<char, std::string> drives_;
};

Files& files();

}  // namespace vx::posix
