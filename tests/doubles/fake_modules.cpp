/*
 * Plays the module loader from scripted tables: add() and fail_load() fill them, load() turns a
 * path into a handle and a counted reference, and find_export() and unload() accept that handle
 * only while it holds a reference. The FakeModules methods here lock the one mutex, except
 * loaded(), which relies on its caller holding it. A failure leaves its code in last_error_, and a
 * success does not reset it, so the code says something only right after a failed call.
 */
#include "doubles/fake_modules.h"

#include "doubles/windows_names.h"
#include "platform/errors.h"

namespace vx::test {

FakeModules::Module& FakeModules::add(std::string_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  modules_.push_back(Module(path));
  modules_.back().handle_ = next_handle_;
  next_handle_ += 0x10000;
  return modules_.back();
}

void FakeModules::fail_load(std::string_view path, long error) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.emplace_back(std::string(path), error);
}

void FakeModules::set_own_module_path(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  own_path_ = std::move(path);
}

std::vector<FakeModules::Load> FakeModules::loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

std::vector<FakeModules::Lookup> FakeModules::lookups() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lookups_;
}

std::vector<std::string> FakeModules::unloads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unloads_;
}

std::vector<std::string> FakeModules::still_loaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  // Appends references_ copies of the path: a module loaded twice is listed twice, one with no
  // reference not at all.
  for (const Module& m : modules_) out.insert(out.end(), m.references_, m.path_);
  return out;
}

int FakeModules::stray_unloads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stray_unloads_;
}

ModuleHandle FakeModules::hold_own_module() {
  std::lock_guard<std::mutex> lock(mutex_);
  Module* own = nullptr;
  // The first call makes the entry; later calls find it and count another reference on the same
  // handle.
  for (Module& m : modules_)
    if (m.path_ == kOwnModule) own = &m;
  if (!own) {
    modules_.push_back(Module(kOwnModule));
    own = &modules_.back();
    own->handle_ = next_handle_;
    next_handle_ += 0x10000;
  }
  ++own->references_;
  return own->handle_;
}

std::string FakeModules::own_module_path() {
  std::lock_guard<std::mutex> lock(mutex_);
  return own_path_;
}

ModuleHandle FakeModules::load(const char* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string_view p = path ? path : "";
  // Failures are searched before modules, so a path given to both fail_load() and add() fails, and
  // the first matching entry decides the error.
  for (const auto& [failing, error] : failures_) {
    if (!same_windows_name(failing, p)) continue;
    last_error_ = error;
    loads_.push_back(Load{std::string(p), 0, error});
    return 0;
  }
  for (Module& m : modules_) {
    if (!same_windows_name(m.path_, p)) continue;
    ++m.references_;
    loads_.push_back(Load{std::string(p), m.handle_, 0});
    return m.handle_;
  }
  last_error_ = err::kModNotFound;
  loads_.push_back(Load{std::string(p), 0, err::kModNotFound});
  return 0;
}

FakeModules::Module* FakeModules::loaded(ModuleHandle handle) {
  // A module whose count fell to 0 stays in the list but is not matched, so its handle is invalid
  // until load() counts a new reference.
  for (Module& m : modules_)
    if (m.handle_ == handle && m.references_ > 0) return &m;
  return nullptr;
}

void* FakeModules::find_export(ModuleHandle module, const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string n = name ? name : "";
  Module* m = loaded(module);
  if (!m) {
    last_error_ = err::kInvalidHandle;
    lookups_.push_back(Lookup{"", n, false});
    return nullptr;
  }
  // Export names are compared exactly, as the loader does.
  for (const auto& [export_name, entry] : m->exports_) {
    if (export_name != n) continue;
    lookups_.push_back(Lookup{m->path_, n, true});
    return entry;
  }
  last_error_ = err::kProcNotFound;
  lookups_.push_back(Lookup{m->path_, n, false});
  return nullptr;
}

void FakeModules::unload(ModuleHandle module) {
  std::lock_guard<std::mutex> lock(mutex_);
  Module* m = loaded(module);
  if (!m) {
    ++stray_unloads_;
    last_error_ = err::kInvalidHandle;
    return;
  }
  // The entry is kept at 0 so that a later load() gives the same handle. The path is recorded for
  // each reference released, not just the last.
  --m->references_;
  unloads_.push_back(m->path_);
}

long FakeModules::last_error() {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_error_;
}

}  // namespace vx::test
