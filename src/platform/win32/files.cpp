#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/errors.h"
#include "platform/win32/handles.h"
#include "platform/write_all.h"

namespace vx::win32 {

class Files final : public FilePort {
 public:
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
};

std::uint32_t Files::attributes(const char* path) { return GetFileAttributesA(path); }

long Files::create_directory(const char* path) {
  return CreateDirectoryA(path, nullptr) ? 0 : static_cast<long>(GetLastError());
}

long Files::find(const char* pattern, std::vector<DirEntry>* entries) {
  entries->clear();
  WIN32_FIND_DATAA data;
  FindHandle h(FindFirstFileA(pattern, &data));
  if (!h.valid()) return static_cast<long>(GetLastError());
  do {
    DirEntry e;
    e.name = data.cFileName;
    e.attributes = data.dwFileAttributes;
    e.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entries->push_back(std::move(e));
  } while (FindNextFileA(h.get(), &data));
  // The end of the entries, or an enumeration that broke off (a network drive gone).
  const DWORD last = GetLastError();
  return last == ERROR_NO_MORE_FILES ? 0 : static_cast<long>(last);
}

long Files::copy_file(const char* from, const char* to, bool fail_if_exists) {
  return CopyFileA(from, to, fail_if_exists) ? 0 : static_cast<long>(GetLastError());
}

long Files::delete_file(const char* path) {
  return DeleteFileA(path) ? 0 : static_cast<long>(GetLastError());
}

namespace {

long read_whole_file(const char* path, DWORD share, std::string* contents) {
  Handle h(CreateFileA(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!h.valid()) return static_cast<long>(GetLastError());
  contents->clear();
  char buf[65536];
  DWORD n = 0;
  try {
    for (;;) {
      if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr))
        return static_cast<long>(GetLastError());
      if (n == 0) return 0;
      contents->append(buf, n);
    }
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // A file larger than the process can hold: what was read is given back at once.
  std::string().swap(*contents);
  return ERROR_NOT_ENOUGH_MEMORY;
}

}  // namespace

long Files::read_file(const char* path, std::string* contents) {
  return read_whole_file(path, FILE_SHARE_READ | FILE_SHARE_WRITE, contents);
}

long Files::read_file_denying_writers(const char* path, std::string* contents) {
  return read_whole_file(path, FILE_SHARE_READ, contents);
}

namespace {

// Blocks of a sized read: large enough that the calls cost nothing beside the bytes, small
// enough to stay in the cache for the block's sink and below what a network redirector of an
// older Windows refuses in one call.
constexpr DWORD kReadBlock = 1u << 20;

}  // namespace

long Files::read_file_denying_writers_sized(const char* path, std::size_t front,
                                            std::string* contents, const FileBlockSink& sink) {
  Handle h(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.valid()) return static_cast<long>(GetLastError());
  LARGE_INTEGER length;
  if (!GetFileSizeEx(h.get(), &length)) return static_cast<long>(GetLastError());
  const auto size = static_cast<std::uint64_t>(length.QuadPart);
  if (size > std::numeric_limits<std::size_t>::max() - front) return ERROR_NOT_ENOUGH_MEMORY;
  try {
    contents->assign(front + static_cast<std::size_t>(size), '\0');
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  char* data = contents->data() + front;
  std::uint64_t done = 0;
  while (done < size) {
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(size - done, kReadBlock));
    DWORD n = 0;
    if (!ReadFile(h.get(), data + done, want, &n, nullptr))
      return static_cast<long>(GetLastError());
    if (n == 0) return ERROR_HANDLE_EOF;
    if (sink) sink(data + done, n, done);
    done += n;
  }
  // Nothing may follow the length taken at the start.
  char extra;
  DWORD n = 0;
  if (!ReadFile(h.get(), &extra, 1, &n, nullptr)) return static_cast<long>(GetLastError());
  return n == 0 ? 0 : ERROR_FILE_INVALID;
}

namespace {

// Writes of a whole file go in blocks this large: few calls for a large file, and below what a
// network redirector of an older Windows refuses in one call.
constexpr std::size_t kWriteBlock = 8u << 20;

// Writes the whole contents, flushes them to the disk and closes the file; the first failure
// of the three is the result.
long write_flush_close(Handle& h, const std::string& contents) {
  long error = 0;
  const WriteAll written =
      write_all(contents, kWriteBlock, [&](const char* data, std::size_t n) -> long long {
        // Any count the system reports, even one with its high bit set, stays a count.
        DWORD wrote = 0;
        if (WriteFile(h.get(), data, static_cast<DWORD>(n), &wrote, nullptr))
          return static_cast<long long>(wrote);
        error = static_cast<long>(GetLastError());
        return -1;
      });
  // A failed write is never answered as success, even where the system left no error code.
  if (written == WriteAll::kFailed) return error ? error : err::kWriteFault;
  if (written == WriteAll::kNoProgress) return err::kWriteFault;
  if (!FlushFileBuffers(h.get())) return static_cast<long>(GetLastError());
  return CloseHandle(h.release()) ? 0 : static_cast<long>(GetLastError());
}

long create_and_write(const char* path, DWORD disposition, const std::string& contents,
                      bool* created) {
  *created = false;
  Handle h(
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return static_cast<long>(GetLastError());
  *created = true;
  return write_flush_close(h, contents);
}

}  // namespace

long Files::write_file(const char* path, const std::string& contents) {
  bool created = false;
  return create_and_write(path, CREATE_ALWAYS, contents, &created);
}

long Files::write_new_file(const char* path, const std::string& contents, bool* created) {
  return create_and_write(path, CREATE_NEW, contents, created);
}

long Files::replace_file(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : static_cast<long>(GetLastError());
}

long Files::loader_path(const char* path, std::string* loader) {
  loader->assign(path ? path : "");
  return 0;
}

long Files::stamp(const char* path, FileStamp* stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
    return static_cast<long>(GetLastError());
  stamp->size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp->write_time = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
  return 0;
}

}  // namespace vx::win32

namespace vx::native {

FilePort& files() {
  static win32::Files port;
  return port;
}

}  // namespace vx::native
