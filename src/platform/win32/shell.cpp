// The Win32 implementation of the shell port: file-type and program icons through shell32
// (found at their first call), the icon's pixels, and shell link targets.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/win32/com/com_owners.h"
#include "platform/win32/handles.h"
#include "platform/win32/late_bound.h"

namespace vx::win32 {

class Shell final : public ShellPort {
 public:
  IconHandle file_type_icon(const char* path) override;
  IconHandle extract_icon(const char* module_file, unsigned index) override;
  bool icon_pixels(IconHandle icon, IconPixels* pixels) override;
  void destroy_icon(IconHandle icon) override;
  std::string link_target(const char* link_path) override;
};

namespace {

HICON as_icon(IconHandle icon) { return reinterpret_cast<HICON>(icon); }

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

}  // namespace vx::win32

namespace vx::native {

ShellPort& shell() {
  static win32::Shell port;
  return port;
}

}  // namespace vx::native
