// Machine registry values (HKEY_LOCAL_MACHINE), read the way the probes need them.
#pragma once

#include <cstdint>

#include "platform/errors.h"
#include "platform/platform.h"

namespace vx {

enum class RegAccess {
  kPlain,  // the default rights of a plain open (reading is enough)
  kFull,   // full access rights (fails without the right to write the key)
};

// Which view of HKEY_LOCAL_MACHINE a key is opened in. On 64-bit Windows the 32-bit control
// sees the 32-bit view (SOFTWARE is SOFTWARE\Wow6432Node there); 64-bit programs keep their
// keys under SOFTWARE in the 64-bit view. 32-bit Windows has one view only.
enum class RegView {
  kOwn,    // the process's own view
  kWow64,  // the 64-bit view of 64-bit Windows, seen from a 32-bit process under WoW64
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
  // Opens a key of the 64-bit view; a system without one (32-bit Windows) has no key there:
  // kFileNotFound. The key is read and closed as any other.
  virtual long open_wow64_key(const char* /*path*/, RegAccess /*access*/, RegKeyHandle* /*key*/) {
    return err::kFileNotFound;
  }
  // Reads a value of any type. *size is the capacity on entry and the bytes stored on return;
  // a value larger than the capacity fails with kMoreData. 0 or a system error code.
  virtual long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) = 0;
  // The type of a value as the registry numbers it (1 REG_SZ, 4 REG_DWORD, ...) and its size in
  // bytes, without its data: what an administrator is told about a value. 0 or a system error
  // code; a port that cannot tell answers kNotSupported.
  virtual long query_value_type(RegKeyHandle /*key*/, const char* /*name*/, std::uint32_t* /*type*/,
                                std::uint32_t* /*size*/) {
    return err::kNotSupported;
  }
  virtual void close_key(RegKeyHandle key) = 0;
  // The view a key opened by open_machine_key belongs to: what an administrator is told about
  // where a value came from (a key of open_wow64_key is the 64-bit view's). A port without views
  // answers kOnly.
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
  long open(const char* path, RegAccess access, RegView view = RegView::kOwn) {
    reset();
    port_ = platform().registry;
    RegKeyHandle key = 0;
    long rc = view == RegView::kOwn ? port_->open_machine_key(path, access, &key)
                                    : port_->open_wow64_key(path, access, &key);
    if (rc == 0) key_ = key;
    return rc;
  }
  long query(const char* name, void* data, std::uint32_t* size) const {
    return port_->query_value(key_, name, data, size);
  }
  long query_type(const char* name, std::uint32_t* type, std::uint32_t* size) const {
    return port_->query_value_type(key_, name, type, size);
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
