// The real file port with failures on demand: a chosen operation on a chosen path answers a
// chosen system error, on every call, on the nth call only or from the nth call on; every
// other call goes to the wrapped port. Paths are compared without regard to ASCII case, as
// Windows compares names (double-byte characters exactly). Every call is recorded with its
// outcome, so a test can also see what the code asked of the file system.
//
//   test::FaultyFiles files;
//   files.fail(FileOp::kWrite, "X:\\HalvMenu\\a.pak", err::kAccessDenied);
//   files.fail(FileOp::kFind, "X:\\Icon\\*.*", err::kAccessDenied).on_call(2);
//   ScopedPlatform ports(Platform{.files = &files});
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vx::test {

enum class FileOp {
  kAttributes,  // answers fattr::kInvalid: the path is not there
  kCreateDirectory,
  kFind,  // the path is the pattern as given ("X:\Icon\*.*")
  kCopy,  // matches when the source or the destination is the path
  kDelete,
  kRead,                // the plain read
  kReadDenyingWriters,  // the read that lets others read the file but not write it, sized or not
  kWrite,               // creating or replacing a file
  kWriteNew,            // creating a file that is not there yet
  kReplace,             // matches when the file moved or the one it replaces is the path
  kLoaderPath,
  kStamp,  // the size and last write time of a file
};

const char* to_string(FileOp op);

// One call as the code made it.
struct FileCall {
  FileOp op;
  std::string path;  // the source of a copy or a replacement
  std::string to;    // the destination of a copy or a replacement, empty otherwise
  // 0 or the error the call answered. Attributes tell no error: a path that is not there is
  // recorded as kFileNotFound unless a fault gave its own error.
  long result = 0;
  bool injected = false;  // the failure came from a fault, not from the wrapped port
};

class FaultyFiles final : public FilePort {
 public:
  // A scripted failure; refine it right after fail(), before the code under test runs.
  class Fault {
   public:
    // Only the nth matching call fails (1 is the first).
    Fault& on_call(int n);
    // The nth matching call and every later one fail.
    Fault& from_call(int n);
    // A failing find that broke off part way: the listing runs and its first `count` entries
    // are left in the output beside the error.
    Fault& keep_entries(std::size_t count);
    // A failing write that broke off part way: its first `count` bytes reach the file (a new
    // file is then made, and the call tells so). A failing copy that broke off part way: the
    // destination is made or replaced with the first `count` bytes of the source. A failing
    // sized read that broke off part way: its first `count` bytes arrived (the block sink saw
    // them) before the error.
    Fault& keep_bytes(std::size_t count);

   private:
    friend class FaultyFiles;
    Fault(FileOp op, std::string_view path, long error) : op_(op), path_(path), error_(error) {}
    bool fires();  // counts one matching call

    FileOp op_;
    std::string path_;
    long error_;
    int first_ = 1;
    int last_ = 0;  // 0: no end
    int seen_ = 0;
    std::size_t keep_ = 0;
  };

  // Wraps `real`; the target's own file port unless told.
  explicit FaultyFiles(FilePort* real = nullptr);

  Fault& fail(FileOp op, std::string_view path, long error);
  // Drops every fault; the record stays.
  void clear_faults();
  // The stamp a path answers from now on (a file changed on the share, or one that did not
  // while its bytes did), instead of the real one; a fault on kStamp still fails it.
  void set_stamp(std::string_view path, const FileStamp& stamp);

  std::vector<FileCall> calls() const;
  void clear_calls();
  // The paths of the calls of one operation, in order: all of them, or those that succeeded.
  std::vector<std::string> paths(FileOp op) const;
  std::vector<std::string> succeeded(FileOp op) const;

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
  long loader_path(const char* path, std::string* loader) override;
  long stamp(const char* path, FileStamp* stamp) override;

 private:
  // What a firing fault does to a call.
  struct Failure {
    bool fails = false;  // false: the call goes to the wrapped port
    long error = 0;
    std::size_t keep = 0;
  };
  // Every fault that matches counts the call; the first that fires fails it.
  Failure match(FileOp op, const char* path, const char* other = nullptr);
  long record(FileOp op, const char* path, long result, bool injected, const char* to = nullptr);

  FilePort* real_;
  mutable std::mutex mutex_;
  std::list<Fault> faults_;  // stable addresses for the references fail() gives
  std::vector<FileCall> calls_;
  std::map<std::string, FileStamp> stamps_;  // by the path as set_stamp was given it
};

}  // namespace vx::test
