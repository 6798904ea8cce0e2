// Files and folders, with Windows path rules: drive letters, backslashes, names compared
// without regard to case, enumeration in the order the file system gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace vx {

namespace fattr {
constexpr std::uint32_t kReadOnly = 0x1;
constexpr std::uint32_t kHidden = 0x2;
constexpr std::uint32_t kDirectory = 0x10;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kNormal = 0x80;
constexpr std::uint32_t kInvalid = 0xFFFFFFFF;
}  // namespace fattr

namespace err {
// A file whose length, at the end of a sized read, is not the length it had when it was opened:
// it shrank (ERROR_HANDLE_EOF) or grew (ERROR_FILE_INVALID) while it was read.
constexpr long kFileShrank = 38;
constexpr long kFileGrew = 1006;
}  // namespace err

// A block of a file as a sized read receives it: its bytes and its offset in the file.
using FileBlockSink =
    std::function<void(const char* block, std::size_t size, std::uint64_t offset)>;

struct DirEntry {
  std::string name;  // as the file system holds it
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;
};

// What tells one version of a file from another without reading it: its size and the time of
// its last write (a file time: 100-nanosecond units since 1 January 1601, UTC).
struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t write_time = 0;
  friend bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.size == b.size && a.write_time == b.write_time;
  }
  friend bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }
};

class FilePort {
 public:
  virtual ~FilePort() = default;
  // The attributes of a file or folder, fattr::kInvalid when it does not exist.
  virtual std::uint32_t attributes(const char* path) = 0;
  // Creates one folder; 0 or a system error code (kAlreadyExists when it is there).
  virtual long create_directory(const char* path) = 0;
  // Enumerates a pattern ("folder\*.*") in the file system's order, "." and ".." included
  // where the file system gives them; 0 or the error code of the first step (kFileNotFound
  // when nothing matches), or of a later step that broke the enumeration off, with the entries
  // read before it left in `entries`.
  virtual long find(const char* pattern, std::vector<DirEntry>* entries) = 0;
  // Copies a file; 0 or a system error code.
  virtual long copy_file(const char* from, const char* to, bool fail_if_exists) = 0;
  // Deletes a file; 0 or a system error code.
  virtual long delete_file(const char* path) = 0;
  // Reads a whole file; 0 or a system error code (kNotEnoughMemory, never an exception, for a
  // file larger than the process can hold).
  virtual long read_file(const char* path, std::string* contents) = 0;
  // Reads a whole file while other processes may go on reading it but not write it; a file
  // that another process has open for writing cannot be opened (kSharingViolation). 0 or a
  // system error code.
  virtual long read_file_denying_writers(const char* path, std::string* contents) = 0;
  // Reads a whole file as read_file_denying_writers does, into storage allocated once: the length
  // is taken when the file is opened, `*contents` becomes `front` zero bytes followed by that
  // many bytes of the file, read in large blocks, and each block is handed to `sink` (when it
  // is given) right after it arrived. A file found shorter (kFileShrank) or longer (kFileGrew)
  // than that length fails; so does storage that cannot be had (kNotEnoughMemory). On failure
  // `*contents` is unspecified. 0 or a system error code.
  virtual long read_file_denying_writers_sized(const char* path, std::size_t front,
                                               std::string* contents,
                                               const FileBlockSink& sink) = 0;
  // Creates or replaces a file with the given contents, flushed to the disk before it is
  // closed: a failed flush or close is a failed write. 0 or a system error code.
  virtual long write_file(const char* path, const std::string& contents) = 0;
  // Creates a file that is not there yet with the given contents, flushed as write_file does.
  // A file of that name that is already there is left alone (kFileExists). `*created` tells
  // whether this call made the file, so that a caller removes only a file of its own; a write
  // that failed after the creation leaves it incomplete. 0 or a system error code.
  virtual long write_new_file(const char* path, const std::string& contents, bool* created) = 0;
  // Gives a file another name, replacing a file of that name in one step: a reader finds the
  // old file or the new one, never a part of either. 0 or a system error code: kFileNotFound
  // for a missing file, kPathNotFound for a missing folder of the new name, kAccessDenied for
  // a read-only file or a folder in the way.
  virtual long replace_file(const char* from, const char* to) = 0;
  // The path under which the system's module loader finds the file a path names (where
  // Windows paths are native, the path itself); 0 or a system error code (kPathNotFound when
  // the path leads to no place the loader can reach).
  virtual long loader_path(const char* path, std::string* loader) = 0;
  // The stamp of a file, read from its directory entry without opening it; 0 or a system
  // error code. A port that cannot tell answers kNotSupported: its callers then read the file
  // as one that may have changed.
  virtual long stamp(const char* path, FileStamp* stamp) {
    (void)path;
    (void)stamp;
    return err::kNotSupported;
  }
};

}  // namespace vx
