// The native stand-in of the shell port: one built-in default icon for every file type and
// program, and no link resolved.
#include "platform/shell.h"

#include <cstdint>
#include <string>

namespace vx::posix {

class Shell final : public ShellPort {
 public:
  // The handle of the built-in icon.
  static constexpr IconHandle kDefaultIcon = 1;
  // A 32x32 icon: a framed blue square on a transparent ground.
  static IconPixels default_pixels();

  IconHandle file_type_icon(const char* path) override;
  IconHandle extract_icon(const char* module_file, unsigned index) override;
  bool icon_pixels(IconHandle icon, IconPixels* pixels) override;
  void destroy_icon(IconHandle) override {}
  std::string link_target(const char*) override { return {}; }
};

IconPixels Shell::default_pixels() {
  IconPixels icon;
  icon.width = icon.height = 32;
  icon.colour.assign(32 * 32 * 4, 0);
  icon.mask.assign(32 * 4, 0xFF);
  for (std::uint32_t y = 2; y < 30; ++y) {
    for (std::uint32_t x = 2; x < 30; ++x) {
      const bool frame = x < 4 || x >= 28 || y < 4 || y >= 28;
      unsigned char* px = &icon.colour[(y * 32 + x) * 4];
      px[0] = frame ? 0x40 : 0xD0;  // blue
      px[1] = frame ? 0x40 : 0x70;  // green
      px[2] = frame ? 0x40 : 0x20;  // red
      px[3] = 0xFF;
      icon.mask[y * 4 + x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
    }
  }
  return icon;
}

IconHandle Shell::file_type_icon(const char* path) { return path && *path ? kDefaultIcon : 0; }

IconHandle Shell::extract_icon(const char*, unsigned) { return kDefaultIcon; }

bool Shell::icon_pixels(IconHandle icon, IconPixels* pixels) {
  if (icon != kDefaultIcon) return false;
  *pixels = default_pixels();
  return true;
}

}  // namespace vx::posix

namespace vx::native {

ShellPort& shell() {
  static posix::Shell port;
  return port;
}

}  // namespace vx::native
