// The named kernel objects of the manager channel: events, a file mapping and its view.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace vx {

using KernelHandle = std::uintptr_t;

enum class WaitResult { kSignaled, kTimedOut, kFailed };

class KernelPort {
 public:
  virtual ~KernelPort() = default;
  // Opens a named event with full event access, not inheritable; 0 on failure.
  virtual KernelHandle open_event(const char* name) = 0;
  // Opens a named file mapping with full mapping access; 0 on failure.
  virtual KernelHandle open_mapping(const char* name) = 0;
  // Maps `size` bytes of the mapping from offset 0 with full access; null on failure (also
  // when the mapping is smaller than `size`).
  virtual void* map_view(KernelHandle mapping, std::size_t size) = 0;
  virtual void unmap_view(void* view) = 0;
  virtual bool set_event(KernelHandle event) = 0;
  virtual bool reset_event(KernelHandle event) = 0;
  virtual WaitResult wait(KernelHandle object, std::uint32_t milliseconds) = 0;
  virtual void close(KernelHandle object) = 0;
  // The calling thread's last error code, as left by the last failing call above.
  virtual long last_error() = 0;
};

// A kernel handle closed when it goes.
class KernelObject {
 public:
  KernelObject() = default;
  explicit KernelObject(KernelHandle h) : port_(platform().kernel), h_(h) {}
  ~KernelObject() {
    if (h_) port_->close(h_);
  }
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  KernelHandle get() const { return h_; }
  explicit operator bool() const { return h_ != 0; }

 private:
  KernelPort* port_ = nullptr;
  KernelHandle h_ = 0;
};

// A mapped view unmapped when it goes.
class MappedView {
 public:
  MappedView() = default;
  explicit MappedView(void* view) : port_(platform().kernel), view_(view) {}
  ~MappedView() {
    if (view_) port_->unmap_view(view_);
  }
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;
  unsigned char* bytes() const { return static_cast<unsigned char*>(view_); }
  explicit operator bool() const { return view_ != nullptr; }

 private:
  KernelPort* port_ = nullptr;
  void* view_ = nullptr;
};

}  // namespace vx
