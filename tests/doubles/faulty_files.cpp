#include "doubles/faulty_files.h"

#include "doubles/windows_names.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace vx::test {

const char* to_string(FileOp op) {
  switch (op) {
    case FileOp::kAttributes:
      return "attributes";
    case FileOp::kCreateDirectory:
      return "create_directory";
    case FileOp::kFind:
      return "find";
    case FileOp::kCopy:
      return "copy_file";
    case FileOp::kDelete:
      return "delete_file";
    case FileOp::kRead:
      return "read_file";
    case FileOp::kReadDenyingWriters:
      return "read_file_denying_writers";
    case FileOp::kWrite:
      return "write_file";
    case FileOp::kWriteNew:
      return "write_new_file";
    case FileOp::kReplace:
      return "replace_file";
    case FileOp::kLoaderPath:
      return "loader_path";
    case FileOp::kStamp:
      return "stamp";
  }
  // Reached only by a value outside the enumerators, as each of them has its case above.
  return "?";
}

// The window is first_ to last_, both included. n starts at 1, since 0 in last_ means the window
// has no end.
FaultyFiles::Fault& FaultyFiles::Fault::on_call(int n) {
  first_ = last_ = n;
  return *this;
}

FaultyFiles::Fault& FaultyFiles::Fault::from_call(int n) {
  first_ = n;
  last_ = 0;
  return *this;
}

FaultyFiles::Fault& FaultyFiles::Fault::keep_entries(std::size_t count) {
  keep_ = count;
  return *this;
}

FaultyFiles::Fault& FaultyFiles::Fault::keep_bytes(std::size_t count) {
  keep_ = count;
  return *this;
}

// Counts the call before testing it, so the first matching call is number 1. After on_call(2)
// calls 1, 2 and 3 give false, true, false; after from_call(2) they give false, true, true.
bool FaultyFiles::Fault::fires() {
  ++seen_;
  return seen_ >= first_ && (last_ == 0 || seen_ <= last_);
}

FaultyFiles::FaultyFiles(FilePort* real) : real_(real ? real : native_platform().files) {}

// The reference points into the list and stays valid while more faults are added, until
// clear_faults() destroys the fault. Refining it takes no lock.
FaultyFiles::Fault& FaultyFiles::fail(FileOp op, std::string_view path, long error) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(Fault(op, path, error));
  return faults_.back();
}

void FaultyFiles::clear_faults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

void FaultyFiles::set_stamp(std::string_view path, const FileStamp& stamp) {
  std::lock_guard<std::mutex> lock(mutex_);
  stamps_[std::string(path)] = stamp;
}

// Returns a copy made under the lock, so a test can walk it while other threads still add calls.
std::vector<FileCall> FaultyFiles::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void FaultyFiles::clear_calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

// For a copy or a replacement this gives the source; the destination is found only in the entries
// of calls().
std::vector<std::string> FaultyFiles::paths(FileOp op) const {
  std::vector<std::string> out;
  for (const FileCall& c : calls())
    if (c.op == op) out.push_back(c.path);
  return out;
}

std::vector<std::string> FaultyFiles::succeeded(FileOp op) const {
  std::vector<std::string> out;
  for (const FileCall& c : calls())
    if (c.op == op && c.result == 0) out.push_back(c.path);
  return out;
}

// Returns the outcome by value, so nothing refers to a fault once the lock is released.
FaultyFiles::Failure FaultyFiles::match(FileOp op, const char* path, const char* other) {
  std::lock_guard<std::mutex> lock(mutex_);
  Failure failure;
  for (Fault& f : faults_) {
    if (f.op_ != op) continue;
    if (!same_windows_name(f.path_, path ? path : "") &&
        !(other && same_windows_name(f.path_, other)))
      continue;
    // fires() stands first because it counts: later faults must see the call even when an earlier
    // one already fails it. With on_call(1) and on_call(2) on one path, call 1 gets the first
    // fault's error and call 2 the second's.
    if (f.fires() && !failure.fails) failure = Failure{true, f.error_, f.keep_};
  }
  return failure;
}

// Hands the result back so that a caller can log and return in one statement. A real call made in
// the argument list is finished before the lock is taken.
long FaultyFiles::record(FileOp op, const char* path, long result, bool injected, const char* to) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(FileCall{op, path ? path : "", to ? to : "", result, injected});
  return result;
}

std::uint32_t FaultyFiles::attributes(const char* path) {
  if (Failure f = match(FileOp::kAttributes, path); f.fails) {
    record(FileOp::kAttributes, path, f.error, true);
    return fattr::kInvalid;
  }
  std::uint32_t a = real_->attributes(path);
  // The port gives no error code here, so kFileNotFound stands in for every kInvalid answer,
  // whatever the cause.
  record(FileOp::kAttributes, path, a == fattr::kInvalid ? err::kFileNotFound : 0, false);
  return a;
}

long FaultyFiles::create_directory(const char* path) {
  if (Failure f = match(FileOp::kCreateDirectory, path); f.fails)
    return record(FileOp::kCreateDirectory, path, f.error, true);
  return record(FileOp::kCreateDirectory, path, real_->create_directory(path), false);
}

long FaultyFiles::find(const char* pattern, std::vector<DirEntry>* entries) {
  if (Failure f = match(FileOp::kFind, pattern); f.fails) {
    // Cleared first, so that a fault without keep leaves no entries from an earlier listing.
    entries->clear();
    if (f.keep > 0) {
      real_->find(pattern, entries);
      // Only ever shortens: keeping 2 of 5 entries leaves 2, while keeping 9 leaves the 5 and adds
      // no blank ones.
      if (entries->size() > f.keep) entries->resize(f.keep);
    }
    return record(FileOp::kFind, pattern, f.error, true);
  }
  return record(FileOp::kFind, pattern, real_->find(pattern, entries), false);
}

long FaultyFiles::copy_file(const char* from, const char* to, bool fail_if_exists) {
  if (Failure f = match(FileOp::kCopy, from, to); f.fails) {
    // A copy that broke off part way: the destination was made, or replaced, and holds the
    // first bytes of the source.
    std::string contents;
    if (f.keep > 0 && real_->read_file(from, &contents) == 0)
      real_->write_file(to, contents.substr(0, f.keep));
    return record(FileOp::kCopy, from, f.error, true, to);
  }
  return record(FileOp::kCopy, from, real_->copy_file(from, to, fail_if_exists), false, to);
}

long FaultyFiles::delete_file(const char* path) {
  if (Failure f = match(FileOp::kDelete, path); f.fails)
    return record(FileOp::kDelete, path, f.error, true);
  return record(FileOp::kDelete, path, real_->delete_file(path), false);
}

long FaultyFiles::read_file(const char* path, std::string* contents) {
  // An injected failure returns before the port is called, so contents stays as the caller passed
  // it.
  if (Failure f = match(FileOp::kRead, path); f.fails)
    return record(FileOp::kRead, path, f.error, true);
  return record(FileOp::kRead, path, real_->read_file(path, contents), false);
}

long FaultyFiles::read_file_denying_writers(const char* path, std::string* contents) {
  if (Failure f = match(FileOp::kReadDenyingWriters, path); f.fails)
    return record(FileOp::kReadDenyingWriters, path, f.error, true);
  return record(FileOp::kReadDenyingWriters, path, real_->read_file_denying_writers(path, contents),
                false);
}

long FaultyFiles::read_file_denying_writers_sized(const char* path, std::size_t front,
                                                  std::string* contents,
                                                  const FileBlockSink& sink) {
  if (Failure f = match(FileOp::kReadDenyingWriters, path); f.fails) {
    // The real read gets no sink, so the caller's sink sees just the one shortened block below. If
    // the real read fails, the sink sees nothing; the scripted error is answered either way.
    if (f.keep > 0 && real_->read_file_denying_writers_sized(path, front, contents, nullptr) == 0 &&
        sink) {
      // The file's bytes start after front. With front 4 and 10 bytes in contents, size is 6:
      // keeping 3 passes on 3 bytes, keeping 100 passes on 6.
      const std::size_t size = contents->size() - front;
      sink(contents->data() + front, f.keep < size ? f.keep : size, 0);
    }
    return record(FileOp::kReadDenyingWriters, path, f.error, true);
  }
  return record(FileOp::kReadDenyingWriters, path,
                real_->read_file_denying_writers_sized(path, front, contents, sink), false);
}

long FaultyFiles::write_file(const char* path, const std::string& contents) {
  if (Failure f = match(FileOp::kWrite, path); f.fails) {
    // Without keep the port is not called and an existing file stays as it was. The result of the
    // partial write is dropped in favour of the scripted error.
    if (f.keep > 0) real_->write_file(path, contents.substr(0, f.keep));
    return record(FileOp::kWrite, path, f.error, true);
  }
  return record(FileOp::kWrite, path, real_->write_file(path, contents), false);
}

long FaultyFiles::write_new_file(const char* path, const std::string& contents, bool* created) {
  *created = false;
  if (Failure f = match(FileOp::kWriteNew, path); f.fails) {
    // The port sets created here, so the caller can get an error together with a file that now
    // exists.
    if (f.keep > 0) real_->write_new_file(path, contents.substr(0, f.keep), created);
    return record(FileOp::kWriteNew, path, f.error, true);
  }
  return record(FileOp::kWriteNew, path, real_->write_new_file(path, contents, created), false);
}

long FaultyFiles::replace_file(const char* from, const char* to) {
  if (Failure f = match(FileOp::kReplace, from, to); f.fails)
    return record(FileOp::kReplace, from, f.error, true, to);
  return record(FileOp::kReplace, from, real_->replace_file(from, to), false, to);
}

long FaultyFiles::loader_path(const char* path, std::string* loader) {
  if (Failure f = match(FileOp::kLoaderPath, path); f.fails)
    return record(FileOp::kLoaderPath, path, f.error, true);
  return record(FileOp::kLoaderPath, path, real_->loader_path(path, loader), false);
}

long FaultyFiles::stamp(const char* path, FileStamp* stamp) {
  if (Failure f = match(FileOp::kStamp, path); f.fails)
    return record(FileOp::kStamp, path, f.error, true);
  {
    // This lock covers the search and the log entry, and ends before the real call below.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [set_path, set] : stamps_) {
      if (same_windows_name(set_path, path ? path : "")) {
        *stamp = set;
        // Logged directly, because record() would lock the same non-recursive mutex again. A set
        // stamp counts as injected although its result is 0.
        calls_.push_back(FileCall{FileOp::kStamp, path ? path : "", "", 0, true});
        return 0;
      }
    }
  }
  return record(FileOp::kStamp, path, real_->stamp(path, stamp), false);
}

}  // namespace vx::test
