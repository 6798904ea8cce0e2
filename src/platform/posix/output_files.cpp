// The native output-file port: POSIX files named by Windows paths.
#include "platform/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/posix/files.h"

namespace vx::posix {

class OutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override;
  long write(OutputFileHandle file, const void* data, std::size_t size) override;
  bool close(OutputFileHandle file) override;
};

OutputFileHandle OutputFiles::create(const char* path) {
  std::string host;
  if (!path || !files().to_host(path, &host)) return 0;
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? 0 : static_cast<OutputFileHandle>(fd) + 1;
}

long OutputFiles::write(OutputFileHandle file, const void* data, std::size_t size) {
  const int fd = static_cast<int>(file - 1);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done ? static_cast<long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

bool OutputFiles::close(OutputFileHandle file) { return ::close(static_cast<int>(file - 1)) == 0; }

}  // namespace vx::posix

namespace vx::native {

OutputFilePort& output_files() {
  static posix::OutputFiles port;
  return port;
}

}  // namespace vx::native
