// Machine registry values (HKEY_LOCAL_MACHINE), read the way the probes need them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vx {

enum class RegAccess {
  kPlain,  // the default rights of a plain open (reading is enough)
  kFull,   // full access rights (fails without the right to write the key)
};

using RegKeyHandle = std::uintptr_t;

// The registry view a key was opened in.
enum class RegistryView {
  kOnly,   // the machine has one view (32-bit Windows, or a machine without views)
  k32Bit,  // the 32-bit view of a 64-bit machine (Wow6432Node)
  k64Bit,  // the 64-bit view of a 64-bit machine
};

class RegistryPort {
 public:
  virtual ~RegistryPort() = default;
  // Opens a key under HKEY_LOCAL_MACHINE; 0 or a system error code.
  virtual long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) = 0;
  // Reads a value of any type. *size is the capacity on entry and the bytes stored on return;
  // a value larger than the capacity fails with kMoreData. 0 or a system error code.
  virtual long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) = 0;
  virtual void close_key(RegKeyHandle key) = 0;
  // The view an open key belongs to: what an administrator is told about where a value came
  // from. A port without views answers kOnly.
  virtual RegistryView key_view(RegKeyHandle) { return RegistryView::kOnly; }
};

// An open registry key, closed when it goes.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { reset(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // 0 or the open's error code.
  long open(const char* path, RegAccess access) {
    reset();
    port_ = platform().registry;
    RegKeyHandle key = 0;
    long rc = port_->open_machine_key(path, access, &key);
    if (rc == 0) key_ = key;
    return rc;
  }
  long query(const char* name, void* data, std::uint32_t* size) const {
    return port_->query_value(key_, name, data, size);
  }
  // The view of the open key.
  RegistryView view() const { return key_ ? port_->key_view(key_) : RegistryView::kOnly; }
  void reset() {
    if (key_) port_->close_key(key_);
    key_ = 0;
  }

 private:
  RegistryPort* port_ = nullptr;
  RegKeyHandle key_ = 0;
};

}  // namespace vx
