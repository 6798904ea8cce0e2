#include "doubles/fake_registry.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/errors.h"

namespace vx::test {
namespace {

// Registry key and value names compare without regard to case.
std::string folded(std::string_view s) { return ascii_lowered(s); }

}  // namespace

void FakeRegistry::add_key(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Indexing creates a missing key and leaves an existing one with its values and its denial as
  // they were.
  keys_[folded(path)];
}

void FakeRegistry::remove_key(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Handles open on the key stay in handles_; a query through one then gives kFileNotFound, not
  // kInvalidHandle.
  keys_.erase(folded(path));
}

void FakeRegistry::set_value(std::string_view path, std::string_view name, std::uint32_t type,
                             std::vector<unsigned char> data) {
  std::lock_guard<std::mutex> lock(mutex_);
  Value& v = keys_[folded(path)].values[folded(name)];
  v.type = type;
  v.data = std::move(data);
}

void FakeRegistry::set_string(std::string_view path, std::string_view name, std::string_view text) {
  std::vector<unsigned char> data(text.begin(), text.end());
  // The zero counts towards the stored size: "abc" takes 4 bytes.
  data.push_back(0);
  set_value(path, name, regtype::kString, std::move(data));
}

void FakeRegistry::set_dword(std::string_view path, std::string_view name, std::uint32_t value) {
  std::vector<unsigned char> data(4);
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) data[i] = static_cast<unsigned char>(value >> (8 * i));
  set_value(path, name, regtype::kDword, std::move(data));
}

void FakeRegistry::set_binary(std::string_view path, std::string_view name,
                              std::string_view bytes) {
  set_value(path, name, regtype::kBinary, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

void FakeRegistry::remove_value(std::string_view path, std::string_view name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = keys_.find(folded(path));
  if (it != keys_.end()) it->second.values.erase(folded(name));
}

void FakeRegistry::deny_full_access(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  keys_[folded(path)].deny_full = true;
}

FakeRegistry& FakeRegistry::wow64() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!wow64_) {
    wow64_ = std::make_unique<FakeRegistry>();
    // Keeps the view's handles apart from this registry's, which start at 0x200, so that view_of()
    // can tell whose handle it was given.
    wow64_->next_handle_ = 0x40000000;
  }
  return *wow64_;
}

std::vector<FakeRegistry::Open> FakeRegistry::opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int FakeRegistry::closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

int FakeRegistry::open_keys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The view's mutex is taken while this one is held. The view has no way back to this registry,
  // so the locks are taken in one order only.
  return static_cast<int>(handles_.size()) + (wow64_ ? wow64_->open_keys() : 0);
}

long FakeRegistry::open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string k = folded(path ? path : "");
  long rc = 0;
  auto it = keys_.find(k);
  // A missing key is reported before a denied one. Either failure leaves *key unwritten, and the
  // attempt is still recorded below.
  if (it == keys_.end()) {
    rc = err::kFileNotFound;
  } else if (access == RegAccess::kFull && it->second.deny_full) {
    rc = err::kAccessDenied;
  } else {
    *key = next_handle_++;
    handles_[*key] = k;
  }
  opens_.push_back(Open{path ? path : "", access, rc});
  return rc;
}

// A 32-bit Windows has no 64-bit view: nothing is opened.
long FakeRegistry::open_wow64_key(const char* path, RegAccess access, RegKeyHandle* key) {
  FakeRegistry* view = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The pointer stays good after the lock is released, because wow64_ is not reset once it is
    // made.
    view = wow64_.get();
  }
  // This attempt is not listed in opens().
  if (!view) return err::kFileNotFound;
  long rc = view->open_machine_key(path, access, key);
  std::lock_guard<std::mutex> lock(mutex_);
  opens_.push_back(Open{path ? path : "", access, rc, RegView::kWow64});
  return rc;
}

// The 64-bit view's handle, or null for one of this view's.
FakeRegistry* FakeRegistry::view_of(RegKeyHandle key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A handle unknown here goes to the view if there is one, which then answers kInvalidHandle if
  // it does not know it either.
  return handles_.count(key) == 0 && wow64_ ? wow64_.get() : nullptr;
}

// A copy of a value of an open key; 0, or the error of a handle, key or value not there.
long FakeRegistry::value_of(RegKeyHandle key, const char* name, Value* out) {
  if (FakeRegistry* view = view_of(key)) return view->value_of(key, name, out);
  std::lock_guard<std::mutex> lock(mutex_);
  auto h = handles_.find(key);
  if (h == handles_.end()) return err::kInvalidHandle;
  auto k = keys_.find(h->second);
  if (k == keys_.end()) return err::kFileNotFound;  // deleted while open
  auto v = k->second.values.find(folded(name ? name : ""));
  if (v == k->second.values.end()) return err::kFileNotFound;
  *out = v->second;
  return 0;
}

// As RegQueryValueExA: no buffer asks for the size; a value larger than the buffer fails with
// kMoreData and reports the size it needs, writing nothing.
long FakeRegistry::query_value(RegKeyHandle key, const char* name, void* data,
                               std::uint32_t* size) {
  Value value;
  if (long rc = value_of(key, name, &value)) return rc;
  const std::vector<unsigned char>& bytes = value.data;
  const std::uint32_t needed = static_cast<std::uint32_t>(bytes.size());
  if (!size) return data ? err::kInvalidParameter : 0;
  if (!data) {
    *size = needed;
    return 0;
  }
  if (needed > *size) {
    *size = needed;
    return err::kMoreData;
  }
  if (needed) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return 0;
}

long FakeRegistry::query_value_type(RegKeyHandle key, const char* name, std::uint32_t* type,
                                    std::uint32_t* size) {
  Value value;
  if (long rc = value_of(key, name, &value)) return rc;
  *type = value.type;
  *size = static_cast<std::uint32_t>(value.data.size());
  return 0;
}

void FakeRegistry::close_key(RegKeyHandle key) {
  if (FakeRegistry* view = view_of(key)) {
    view->close_key(key);
    std::lock_guard<std::mutex> lock(mutex_);
    // The view has counted this close as well; counting it here makes closes() cover both views.
    ++closes_;
    return;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  handles_.erase(key);
  ++closes_;
}

}  // namespace vx::test
