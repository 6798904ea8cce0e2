// The Win32 implementations of the program-resources, shell and output-file ports.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstddef>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/win32/com/com_owners.h"
#include "platform/win32/handles.h"
#include "platform/win32/late_bound.h"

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

class Shell final : public ShellPort {
 public:
  IconHandle file_type_icon(const char* path) override;
  IconHandle extract_icon(const char* module_file, unsigned index) override;
  bool icon_pixels(IconHandle icon, IconPixels* pixels) override;
  void destroy_icon(IconHandle icon) override;
  std::string link_target(const char* link_path) override;
};

class OutputFiles final : public OutputFilePort {
 public:
  OutputFileHandle create(const char* path) override;
  long write(OutputFileHandle file, const void* data, std::size_t size) override;
  void close(OutputFileHandle file) override;
};
namespace {

HMODULE as_module(ResourceModule module) { return reinterpret_cast<HMODULE>(module); }
HICON as_icon(IconHandle icon) { return reinterpret_cast<HICON>(icon); }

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

class Bitmap {
 public:
  explicit Bitmap(HBITMAP b) : b_(b) {}
  ~Bitmap() {
    if (b_) DeleteObject(b_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  HBITMAP get() const { return b_; }

 private:
  HBITMAP b_;
};

class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The bits of a bitmap as a bottom-up DIB of `bits` per pixel; false when they cannot be read.
bool dib_bits(HDC dc, HBITMAP bitmap, LONG width, LONG height, WORD bits,
              std::vector<unsigned char>* out) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info = {};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = bits;
  info.header.biCompression = BI_RGB;
  const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
  out->assign(stride * static_cast<std::size_t>(height), 0);
  return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out->data(),
                   reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == height;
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

// The two shell32 functions the extraction calls for a program without an icon of its own.
const LateBound<decltype(&SHGetFileInfoA)> kFileInfo(L"shell32.dll", "SHGetFileInfoA");
const LateBound<decltype(&ExtractIconA)> kExtractIcon(L"shell32.dll", "ExtractIconA");

IconHandle Shell::file_type_icon(const char* path) {
  if (!path || !*path) return 0;
  const auto file_info = kFileInfo.get();
  if (!file_info) return 0;
  SHFILEINFOA info = {};
  if (!file_info(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                 SHGFI_ICON | SHGFI_USEFILEATTRIBUTES))
    return 0;
  return reinterpret_cast<IconHandle>(info.hIcon);
}

IconHandle Shell::extract_icon(const char* module_file, unsigned index) {
  const auto extract = kExtractIcon.get();
  if (!extract) return 0;
  HICON icon = extract(own_module(), module_file, index);
  // 1 says the file is no module or icon file: no icon either.
  return reinterpret_cast<ULONG_PTR>(icon) <= 1 ? 0 : reinterpret_cast<IconHandle>(icon);
}

bool Shell::icon_pixels(IconHandle icon, IconPixels* pixels) {
  ICONINFO info = {};
  if (!icon || !GetIconInfo(as_icon(icon), &info)) return false;
  Bitmap colour(info.hbmColor), mask(info.hbmMask);
  BITMAP shape = {};
  if (!mask.get() || !GetObjectA(mask.get(), sizeof(shape), &shape)) return false;
  ScreenDc dc;
  const LONG width = shape.bmWidth;
  if (colour.get()) {
    BITMAP c = {};
    if (!GetObjectA(colour.get(), sizeof(c), &c) || c.bmWidth != width) return false;
    const LONG height = c.bmHeight;
    if (!dib_bits(dc.get(), colour.get(), width, height, 32, &pixels->colour) ||
        !dib_bits(dc.get(), mask.get(), width, height, 1, &pixels->mask))
      return false;
    pixels->width = static_cast<std::uint32_t>(width);
    pixels->height = static_cast<std::uint32_t>(height);
    return true;
  }
  // A monochrome icon: one mask bitmap of twice the height, the AND mask above the XOR image.
  const LONG height = shape.bmHeight / 2;
  std::vector<unsigned char> both;
  if (height <= 0 || !dib_bits(dc.get(), mask.get(), width, height * 2, 1, &both)) return false;
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t half = stride * static_cast<std::size_t>(height);
  // Bottom-up rows: the XOR image comes first.
  pixels->mask.assign(both.begin() + half, both.end());
  pixels->colour.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      if (both[y * stride + x / 8] & (0x80 >> (x % 8)))
        for (int k = 0; k < 3; ++k) pixels->colour[(y * width + x) * 4 + k] = 0xFF;
  pixels->width = static_cast<std::uint32_t>(width);
  pixels->height = static_cast<std::uint32_t>(height);
  return true;
}

void Shell::destroy_icon(IconHandle icon) { DestroyIcon(as_icon(icon)); }

std::string Shell::link_target(const char* link_path) {
  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.put_void())))
    return {};
  ComPtr<IPersistFile> file = link.query<IPersistFile>(IID_IPersistFile);
  if (!file) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, link_path, -1, nullptr, 0);
  if (length <= 0) return {};
  std::vector<wchar_t> wide(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, link_path, -1, wide.data(), length);
  if (FAILED(file->Load(wide.data(), STGM_READ))) return {};
  char target[MAX_PATH] = {};
  if (FAILED(link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) return {};
  target[MAX_PATH - 1] = 0;
  return target;
}

OutputFileHandle OutputFiles::create(const char* path) {
  HANDLE h =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<OutputFileHandle>(h);
}

long OutputFiles::write(OutputFileHandle file, const void* data, std::size_t size) {
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(file), data, static_cast<DWORD>(size), &written, nullptr))
    return -1;
  return static_cast<long>(written);
}

void OutputFiles::close(OutputFileHandle file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

}  // namespace vx::win32

namespace vx::native {

ResourcePort& resources() {
  static win32::Resources port;
  return port;
}
ShellPort& shell() {
  static win32::Shell port;
  return port;
}
OutputFilePort& output_files() {
  static win32::OutputFiles port;
  return port;
}

}  // namespace vx::native
