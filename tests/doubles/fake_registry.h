// An in-memory machine registry: keys with typed values of any size. Paths and value names are
// compared without regard to ASCII case, as the registry does. A key can be made to refuse
// full access rights (a user without the right to write it). Opens and closes are counted so a
// test can see that every key opened was closed. A registry is a 32-bit Windows' (one view)
// until its 64-bit view is asked for: then it is 64-bit Windows' as a 32-bit process sees it,
// these keys its own (32-bit) view and wow64()'s the 64-bit view.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vx::test {

namespace regtype {
constexpr std::uint32_t kString = 1;  // REG_SZ
constexpr std::uint32_t kBinary = 3;  // REG_BINARY
constexpr std::uint32_t kDword = 4;   // REG_DWORD
constexpr std::uint32_t kQword = 11;  // REG_QWORD
}  // namespace regtype

class FakeRegistry final : public RegistryPort {
 public:
  struct Open {
    std::string path;
    RegAccess access;
    long result;
    RegView view = RegView::kOwn;
  };

  // The 64-bit view, made on first use; its opens are listed in this registry's opens().
  FakeRegistry& wow64();

  // Creates the key (and nothing above it: keys are independent here).
  void add_key(std::string_view path);
  void remove_key(std::string_view path);
  // Sets a value, creating its key. Strings are stored with their terminating zero.
  void set_value(std::string_view path, std::string_view name, std::uint32_t type,
                 std::vector<unsigned char> data);
  void set_string(std::string_view path, std::string_view name, std::string_view text);
  void set_dword(std::string_view path, std::string_view name, std::uint32_t value);
  void set_binary(std::string_view path, std::string_view name, std::string_view bytes);
  void remove_value(std::string_view path, std::string_view name);
  // Opening the key with full access rights fails with kAccessDenied; a plain open works.
  void deny_full_access(std::string_view path);

  std::vector<Open> opens() const;
  int closes() const;
  int open_keys() const;  // opened and not yet closed, in both views

  long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  long open_wow64_key(const char* path, RegAccess access, RegKeyHandle* key) override;
  long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) override;
  long query_value_type(RegKeyHandle key, const char* name, std::uint32_t* type,
                        std::uint32_t* size) override;
  void close_key(RegKeyHandle key) override;

 private:
  struct Value {
    std::uint32_t type = 0;
    std::vector<unsigned char> data;
  };
  struct Key {
    std::map<std::string, Value> values;  // by lower-cased name
    bool deny_full = false;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Key> keys_;              // by lower-cased path
  std::map<RegKeyHandle, std::string> handles_;  // open handles and their key
  RegKeyHandle next_handle_ = 0x200;
  std::vector<Open> opens_;
  int closes_ = 0;
  std::unique_ptr<FakeRegistry> wow64_;  // handles from 0x40000000 on

  FakeRegistry* view_of(RegKeyHandle key);
  long value_of(RegKeyHandle key, const char* name, Value* out);
};

}  // namespace vx::test
