#include "platform/posix/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/gbk.h"
#include "platform/write_all.h"

namespace vx::posix {
namespace {

// ENOENT becomes "file not found" here; callers for which it means a missing folder test for it
// first. Codes without a case of their own, such as ENOSPC or EIO, end as kInvalidParameter.
long from_errno(int e) {
  switch (e) {
    case ENOENT:
      return err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return err::kAccessDenied;
    case EEXIST:
      return err::kAlreadyExists;
    case ENAMETOOLONG:
      return err::kInvalidName;
    default:
      return err::kInvalidParameter;
  }
}

// Wildcard match of Windows patterns ('*', '?'), without regard to ASCII case. "*.*" matches
// every name, with or without a dot.
bool matches(const char* pat, const char* name) {
  // The recursion passes here too, so a tail of "*.*" also matches all: "a*.*" accepts "abc",
  // which has no dot.
  if (std::string_view(pat) == "*.*" || std::string_view(pat) == "*") return true;
  if (*pat == 0) return *name == 0;
  if (*pat == '*') {
    // Tries the rest of the pattern at each tail of the name, the empty one included: for "*c" and
    // "abc" the tails "abc" and "bc" fail and "c" matches.
    for (const char* n = name;; ++n) {
      if (matches(pat + 1, n)) return true;
      if (*n == 0) return false;
    }
  }
  if (*name == 0) return false;
  if (*pat == '?' || ascii_upper(*pat) == ascii_upper(*name)) return matches(pat + 1, name + 1);
  return false;
}

// NTFS order: names compared byte by byte without regard to ASCII case.
bool ntfs_less(const DirEntry& a, const DirEntry& b) {
  std::size_t n = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that GBK bytes from 0x80 up sort after ASCII even where char is
    // signed.
    unsigned char x = static_cast<unsigned char>(ascii_upper(a.name[i]));
    unsigned char y = static_cast<unsigned char>(ascii_upper(b.name[i]));
    if (x != y) return x < y;
  }
  return a.name.size() < b.name.size();
}

// Follows symbolic links; a path that cannot be examined counts as no folder.
bool is_dir(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder part of a host path ("." for a bare name).
std::string parent_of(const std::string& host) {
  std::size_t cut = host.find_last_of('/');
  if (cut == std::string::npos) return ".";
  // For "/a" the slash itself is the folder; cutting at 0 would give an empty path.
  return cut == 0 ? "/" : host.substr(0, cut);
}

// Writes the whole contents, flushes them to the disk and closes the file; the first failure
// of the three is the result.
long write_flush_close(int fd, const std::string& contents) {
  int error = 0;
  const WriteAll written =
      write_all(contents, std::size_t{1} << 30, [&](const char* data, std::size_t n) -> long {
        ssize_t wrote;
        // A signal may interrupt write() before a byte is taken; that is no failure and the call
        // is repeated.
        do {
          wrote = ::write(fd, data, n);
        } while (wrote < 0 && errno == EINTR);
        // Kept at once, because the close() below may overwrite errno.
        if (wrote < 0) error = errno;
        return static_cast<long>(wrote);
      });
  if (written != WriteAll::kWritten) {
    ::close(fd);
    return written == WriteAll::kFailed ? from_errno(error) : err::kWriteFault;
  }
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    return from_errno(e);
  }
  // close() can still report a failed write, so its result counts as well.
  return ::close(fd) == 0 ? 0 : from_errno(errno);
}

}  // namespace

Files::Files() { drives_['Z'] = "/"; }

Files& files() {
  static Files instance;
  return instance;
}

void Files::map_drive(char letter, const std::string& host_folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Letters are stored in upper case, so 'c' and 'C' are one drive; mapping a letter again
  // replaces its folder.
  drives_[ascii_upper(letter)] = host_folder;
}

void Files::unmap_drive(char letter) {
  std::lock_guard<std::mutex> lock(mutex_);
  drives_.erase(ascii_upper(letter));
}

// With C: mapped to "/srv/c/", "C:\a\b" becomes "/srv/c/a/b". "C:a" becomes "/srv/c/a", since a
// drive has no current folder of its own here. A null path is taken as an empty one. When the
// result is false, *host is unchanged.
bool Files::to_host(const char* path, std::string* host) const {
  std::string p = path ? path : "";
  if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') return false;  // network path
  std::string rest;
  if (p.size() >= 2 && p[1] == ':' && is_ascii_letter(p[0])) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = drives_.find(ascii_upper(p[0]));
    if (it == drives_.end()) return false;
    rest = p.substr(2);
    // Replaced by character, not by byte: the second byte of a GBK character can have the value of
    // '\'.
    gbk::replace_char(rest, '\\', '/');
    std::string root = it->second;
    // Drops the root's final slash so the join has just one: for Z: the root "/" becomes empty and
    // "Z:\tmp" gives "/tmp".
    if (!root.empty() && root.back() == '/') root.pop_back();
    *host = root + (rest.empty() || rest[0] != '/' ? "/" : "") + rest;
    return true;
  }
  if (!p.empty() && p[0] == '\\') return false;  // rooted without a drive
  gbk::replace_char(p, '\\', '/');
  *host = p;
  return true;
}

// The host path has to be absolute for the way back to lead to the same file: "/tmp/a" becomes
// "Z:\tmp\a".
std::string Files::to_windows(const std::string& host_path) {
  std::string p = host_path;
  gbk::replace_char(p, '/', '\\');
  return "Z:" + p;
}

std::uint32_t Files::attributes(const char* path) {
  std::string host;
  if (!to_host(path, &host)) return fattr::kInvalid;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return fattr::kInvalid;
  if (S_ISDIR(st.st_mode)) return fattr::kDirectory;
  std::uint32_t a = fattr::kArchive;
  // Looks at the owner's write bit, not at whether this process may write; folders have returned
  // before this and never show as read-only.
  if (!(st.st_mode & S_IWUSR)) a |= fattr::kReadOnly;
  return a;
}

long Files::stamp(const char* path, FileStamp* stamp) {
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  struct stat st {};
  if (::stat(host.c_str(), &st) != 0) return from_errno(errno);
  // Seconds between 1601 and 1970, the start of the file time and of the Unix time.
  constexpr std::uint64_t kUnixEpoch = 11644473600ull;
  stamp->size = static_cast<std::uint64_t>(st.st_size);
  stamp->write_time = (static_cast<std::uint64_t>(st.st_mtim.tv_sec) + kUnixEpoch) * 10000000ull +
                      static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
  return 0;
}

long Files::create_directory(const char* path) {
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  if (::mkdir(host.c_str(), 0777) == 0) return 0;
  // mkdir() answers ENOENT when the parent folder is missing, which Windows calls a missing path.
  if (errno == ENOENT) return err::kPathNotFound;
  return from_errno(errno);
}

long Files::find(const char* pattern, std::vector<DirEntry>* entries) {
  entries->clear();
  std::string p = pattern ? pattern : "";
  std::size_t cut = gbk::find_last(p, '\\');
  std::string folder = cut == std::string::npos ? "." : p.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? p : p.substr(cut + 1);
  std::string host;
  if (!to_host(folder.c_str(), &host) || !is_dir(host)) return err::kPathNotFound;
  DIR* d = ::opendir(host.c_str());
  if (!d) return from_errno(errno);
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) break;
    if (!matches(mask.c_str(), e->d_name)) continue;
    DirEntry entry;
    entry.name = e->d_name;
    std::string full = host + (host.back() == '/' ? "" : "/") + entry.name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0) {
      entry.attributes = S_ISDIR(st.st_mode) ? fattr::kDirectory : fattr::kArchive;
      entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    }
    entries->push_back(std::move(entry));
  }
  // The end of the entries, or a read that broke the enumeration off.
  const int broke = errno;
  ::closedir(d);
  if (broke != 0) return from_errno(broke);
  if (entries->empty()) return err::kFileNotFound;
  std::sort(entries->begin(), entries->end(), ntfs_less);
  return 0;
}

long Files::copy_file(const char* from, const char* to, bool fail_if_exists) {
  std::string src, dst;
  if (!to_host(from, &src) || !to_host(to, &dst)) return err::kPathNotFound;
  if (fail_if_exists && ::access(dst.c_str(), F_OK) == 0) return err::kFileExists;
  std::string contents;
  // The source is read whole before the target is opened, so a failed read leaves the target as it
  // was, and copying a file onto itself does not lose its contents.
  if (long rc = read_file(from, &contents)) return rc;
  return write_file(to, contents);
}

long Files::delete_file(const char* path) {
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  if (is_dir(host)) return err::kAccessDenied;
  return ::unlink(host.c_str()) == 0 ? 0 : from_errno(errno);
}

long Files::read_file(const char* path, std::string* contents) {
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  if (is_dir(host)) return err::kAccessDenied;
  int fd = ::open(host.c_str(), O_RDONLY);
  if (fd < 0) return from_errno(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  contents->clear();
  char buf[65536];
  try {
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) return from_errno(errno);
      if (n == 0) return 0;
      contents->append(buf, static_cast<std::size_t>(n));
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // A file larger than the process can hold: what was read is given back at once.
  std::string().swap(*contents);
  return err::kNotEnoughMemory;
}

long Files::write_file(const char* path, const std::string& contents) {
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  // O_TRUNC empties an existing file at once, so a failure after this leaves it short or empty.
  // With O_CREAT, ENOENT points to the folder, not the file.
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return errno == ENOENT ? err::kPathNotFound : from_errno(errno);
  return write_flush_close(fd, contents);
}

long Files::write_new_file(const char* path, const std::string& contents, bool* created) {
  *created = false;
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  // O_EXCL makes the test for an existing file and its creation one step, so an existing file is
  // never opened or changed.
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return err::kFileExists;
    return errno == ENOENT ? err::kPathNotFound : from_errno(errno);
  }
  *created = true;
  // *created stays true even if this fails: the caller then knows that the partial file is its
  // own.
  return write_flush_close(fd, contents);
}

// POSIX knows no share modes: the file is read as it is.
long Files::read_file_denying_writers(const char* path, std::string* contents) {
  return read_file(path, contents);
}

// The length is taken from the open file; a writer that POSIX does not keep out shows as a file
// that shrank or grew.
long Files::read_file_denying_writers_sized(const char* path, std::size_t front,
                                            std::string* contents, const FileBlockSink& sink) {
  constexpr std::size_t kBlock = 1u << 20;
  std::string host;
  if (!to_host(path, &host)) return err::kPathNotFound;
  if (is_dir(host)) return err::kAccessDenied;
  const int fd = ::open(host.c_str(), O_RDONLY);
  if (fd < 0) return from_errno(errno);
  // Closes the descriptor on each return below, and also when the sink throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return from_errno(errno);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // Written as a subtraction because front + size could itself overflow.
  if (size > std::numeric_limits<std::size_t>::max() - front) return err::kNotEnoughMemory;
  try {
    // Leaves `front` zero bytes before the file's data: front 16 and a 100-byte file give 116
    // bytes. After a later failure the string keeps this length, with zeros where nothing was
    // read.
    contents->assign(front + static_cast<std::size_t>(size), '\0');
  } catch (const std::bad_alloc&) {
    return err::kNotEnoughMemory;
  }
  char* data = contents->data() + front;
  std::uint64_t done = 0;
  while (done < size) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kBlock));
    const ssize_t n = ::read(fd, data + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return from_errno(errno);
    }
    if (n == 0) return err::kFileShrank;
    // The sink sees the blocks in file order, and its offset counts from the start of the file,
    // without `front`. Blocks may be shorter than kBlock, as read() may return less than asked.
    if (sink) sink(data + done, static_cast<std::size_t>(n), done);
    done += static_cast<std::uint64_t>(n);
  }
  // One more byte is asked for past the measured length: end of file confirms the size, a byte
  // means the file grew.
  char extra;
  ssize_t n;
  do {
    n = ::read(fd, &extra, 1);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return from_errno(errno);
  return n == 0 ? 0 : err::kFileGrew;
}

// rename() answers ENOENT for a missing file and for a missing folder of either name alike, and
// replaces a read-only file; Windows tells these apart and refuses the read-only one.
long Files::replace_file(const char* from, const char* to) {
  std::string src, dst;
  if (!to_host(from, &src) || !to_host(to, &dst)) return err::kPathNotFound;
  struct stat st {};
  if (::stat(src.c_str(), &st) != 0) {
    if (errno != ENOENT) return from_errno(errno);
    return is_dir(parent_of(src)) ? err::kFileNotFound : err::kPathNotFound;
  }
  if (S_ISDIR(st.st_mode)) return err::kAccessDenied;
  // A missing target is fine as long as its folder exists. Other stat() errors fall through, and
  // rename() reports them.
  if (::stat(dst.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return err::kAccessDenied;
  } else if (errno == ENOENT || errno == ENOTDIR) {
    if (!is_dir(parent_of(dst))) return err::kPathNotFound;
  }
  // Replaces the target in one step, so other processes see the old file or the new one. It does
  // not work across file systems: EXDEV ends as kInvalidParameter.
  if (::rename(src.c_str(), dst.c_str()) == 0) return 0;
  return errno == ENOENT ? err::kPathNotFound : from_errno(errno);
}

long Files::loader_path(const char* path, std::string* loader) {
  return to_host(path, loader) ? 0 : err::kPathNotFound;
}

}  // namespace vx::posix

namespace vx::native {

// The same object that posix::files() returns, so drives mapped there hold for the process-wide
// port too.
FilePort& files() { return posix::files(); }

}  // namespace vx::native
