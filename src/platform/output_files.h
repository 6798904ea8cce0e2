// Files written piece by piece: created (or truncated) for writing by this process alone,
// written in calls whose short or failed writes the caller sees.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

using OutputFileHandle = std::uintptr_t;  // 0: none

class OutputFilePort {
 public:
  virtual ~OutputFilePort() = default;
  // Creates a file, or truncates an existing one, for writing without sharing; 0 on failure.
  virtual OutputFileHandle create(const char* path) = 0;
  // Writes `size` bytes at the end of what was written; the number of bytes written, or -1.
  virtual long write(OutputFileHandle file, const void* data, std::size_t size) = 0;
  // Closes the file; false when the system reports that the close failed (the last bytes
  // written may not have reached the file).
  virtual bool close(OutputFileHandle file) = 0;
};

// A created file, closed when it goes.
class OutputFile {
 public:
  OutputFile(OutputFilePort* port, OutputFileHandle file) : port_(port), file_(file) {}
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  explicit operator bool() const { return file_ != 0; }
  // True when all `size` bytes were written.
  bool write_all(const void* data, std::size_t size) {
    return port_->write(file_, data, size) == static_cast<long>(size);
  }
  // Closes the file now; true when it was open and closed without a failure.
  bool close() {
    if (!file_) return false;
    const OutputFileHandle file = file_;
    file_ = 0;
    return port_->close(file);
  }

 private:
  OutputFilePort* port_;
  OutputFileHandle file_;
};

}  // namespace vx
