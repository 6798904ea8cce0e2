// The Win32 implementation of the program-resources port: program files loaded as data files,
// their resources enumerated and found by the system, and handed out only inside the module.
#include "platform/resources.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "platform/platform.h"

namespace vx::win32 {

class Resources final : public ResourcePort {
 public:
  ResourceModule load_data_file(const char* path) override;
  void unload(ResourceModule module) override;
  bool enum_names(ResourceModule module, ResourceType type,
                  const std::function<bool(const ResourceName&)>& visit) override;
  bool find(ResourceModule module, ResourceType type, const ResourceName& name,
            std::string_view* bytes) override;

 private:
  // The readable bytes of a loaded module, from its base: a resource is handed out only when
  // it lies inside them. The system hands back a module already loaded as a program again,
  // so a handle may be loaded more than once.
  struct Extent {
    std::uintptr_t begin = 0;
    std::size_t size = 0;
    int loads = 0;
  };
  // Whether `size` bytes at `data` lie inside the readable bytes of the module.
  bool inside(ResourceModule module, const void* data, std::size_t size);

  std::mutex mutex_;
  std::map<ResourceModule, Extent> extents_;
};

namespace {

HMODULE as_module(ResourceModule module) { return reinterpret_cast<HMODULE>(module); }

struct Enumeration {
  const std::function<bool(const ResourceName&)>* visit;
  std::exception_ptr thrown;  // what stopped the enumeration, thrown again once it is over
};

BOOL CALLBACK visit_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* enumeration = reinterpret_cast<Enumeration*>(param);
  // Nothing thrown may cross the system's enumeration: it stops it and is thrown again once
  // the enumeration is over, so that memory running out is never taken for a module without
  // icons.
  try {
    ResourceName n =
        IS_INTRESOURCE(name)
            ? ResourceName::number(static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(name)))
            : ResourceName::named(name);
    return (*enumeration->visit)(n) ? TRUE : FALSE;
  } catch (...) {
    enumeration->thrown = std::current_exception();
    return FALSE;
  }
}

// The bytes of a module loaded by LoadLibraryExA that can be read, from its base on. A data
// file is mapped as a flat view of the file (the handle is its base with the low bit set),
// whose last page runs on past the file's end: the extent is cut to the file's size, read
// while the view holds the file, which cannot shrink then. A module that was already loaded
// as a program comes back as itself (no low bit): its image spans the committed, readable
// regions of its allocation.
std::size_t module_extent(HMODULE module, const std::string& file, std::uintptr_t* begin) {
  const auto handle = reinterpret_cast<std::uintptr_t>(module);
  const std::uintptr_t base = handle & ~static_cast<std::uintptr_t>(3);
  *begin = base;
  std::uintptr_t end = base;
  for (;;) {
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(reinterpret_cast<const void*>(end), &region, sizeof(region))) break;
    if (reinterpret_cast<std::uintptr_t>(region.AllocationBase) != base ||
        region.State != MEM_COMMIT || region.RegionSize == 0 ||
        (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || region.Protect == 0)
      break;
    end = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
  }
  std::size_t size = end - base;
  if (handle & 3) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data) &&
        data.nFileSizeHigh == 0 && data.nFileSizeLow < size)
      size = data.nFileSizeLow;
  }
  return size;
}

}  // namespace

ResourceModule Resources::load_data_file(const char* path) {
  std::string file;
  if (!path || platform().files->loader_path(path, &file) != 0) return 0;
  HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return 0;
  const auto handle = reinterpret_cast<ResourceModule>(module);
  std::uintptr_t begin = 0;
  const std::size_t size = module_extent(module, file, &begin);
  // A module whose extent cannot be kept (no memory for it) is let go again, and the failure
  // goes on to the caller: the file may well be a program with icons.
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    Extent& extent = extents_[handle];
    extent.begin = begin;
    extent.size = size;
    ++extent.loads;
  } catch (...) {
    FreeLibrary(module);
    throw;
  }
  return handle;
}

void Resources::unload(ResourceModule module) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = extents_.find(module);
    if (it != extents_.end() && --it->second.loads <= 0) extents_.erase(it);
  }
  FreeLibrary(as_module(module));
}

bool Resources::enum_names(ResourceModule module, ResourceType type,
                           const std::function<bool(const ResourceName&)>& visit) {
  Enumeration enumeration{&visit, nullptr};
  const BOOL all = EnumResourceNamesA(as_module(module), MAKEINTRESOURCEA(static_cast<WORD>(type)),
                                      visit_name, reinterpret_cast<LONG_PTR>(&enumeration));
  if (enumeration.thrown) std::rethrow_exception(enumeration.thrown);
  return all != FALSE;
}

bool Resources::inside(ResourceModule module, const void* data, std::size_t size) {
  const auto at = reinterpret_cast<std::uintptr_t>(data);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = extents_.find(module);
  if (it == extents_.end()) return false;
  const Extent& extent = it->second;
  return at >= extent.begin && at - extent.begin <= extent.size &&
         size <= extent.size - (at - extent.begin);
}

bool Resources::find(ResourceModule module, ResourceType type, const ResourceName& name,
                     std::string_view* bytes) {
  LPCSTR id = name.numeric ? MAKEINTRESOURCEA(name.id) : name.text.c_str();
  HRSRC found = FindResourceA(as_module(module), id, MAKEINTRESOURCEA(static_cast<WORD>(type)));
  if (!found) return false;
  // The directory's sizes and places are the file's word: the data entry that the handle
  // points at is read by LoadResource and SizeofResource without a guard, and a resource that
  // reaches past the module's bytes is as good as missing, never a view of other memory. A
  // fault here would be caught by the resource enumeration around the caller and skip its
  // clean-up, leaving the program file mapped.
  if (!inside(module, found, sizeof(IMAGE_RESOURCE_DATA_ENTRY))) return false;
  HGLOBAL loaded = LoadResource(as_module(module), found);
  if (!loaded) return false;
  const void* data = LockResource(loaded);
  if (!data) return false;
  const DWORD size = SizeofResource(as_module(module), found);
  if (!inside(module, data, size)) return false;
  *bytes = std::string_view(static_cast<const char*>(data), size);
  return true;
}

}  // namespace vx::win32

namespace vx::native {

ResourcePort& resources() {
  static win32::Resources port;
  return port;
}

}  // namespace vx::native
