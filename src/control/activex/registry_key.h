// An open registry key of the classes root, closed with its owner, and the few writes the
// registration makes.
#pragma once

#include <windows.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vx::activex {

class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  RegistryKey(RegistryKey&& o) noexcept : key_(std::exchange(o.key_, nullptr)) {}
  ~RegistryKey() {
    if (key_) RegCloseKey(key_);
  }

  // Creates (or opens) a key under the classes root; a Win32 error code.
  LONG create(const std::wstring& path) {
    if (key_) RegCloseKey(std::exchange(key_, nullptr));
    return RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_WRITE, nullptr, &key_, nullptr);
  }
  // Sets a string value (the default value for an empty name).
  LONG set(const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
};

// Creates the key and sets its default value (and one named value, when given).
inline LONG write_key(const std::wstring& path, const std::wstring* value,
                      const wchar_t* name = nullptr, const std::wstring* named_value = nullptr) {
  RegistryKey key;
  LONG e = key.create(path);
  if (e == ERROR_SUCCESS && value) e = key.set(nullptr, *value);
  if (e == ERROR_SUCCESS && name && named_value) e = key.set(name, *named_value);
  return e;
}

// Removes a key of the classes root with everything under it; a key that is not there is
// already removed. The subkeys go first, each with its own subkeys (the calls Windows XP has:
// RegDeleteKeyW removes a key without subkeys only). The first failure is the answer; what
// could be removed before it is gone.
inline LONG delete_tree(const std::wstring& path) {
  std::vector<std::wstring> children;
  {
    HKEY key = nullptr;
    LONG e = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    if (e == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (e != ERROR_SUCCESS) return e;
    // All names first: removing while enumerating would shift the indexes.
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];  // a key name has at most 255 characters
      DWORD length = static_cast<DWORD>(std::size(name));
      e = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (e != ERROR_SUCCESS) break;
      children.emplace_back(name, length);
    }
    RegCloseKey(key);
    if (e != ERROR_NO_MORE_ITEMS) return e;
  }
  for (const std::wstring& child : children) {
    LONG e = delete_tree(path + L"\\" + child);
    if (e != ERROR_SUCCESS) return e;
  }
  LONG e = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
  return e == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : e;
}

}  // namespace vx::activex
