// The shell: file-type icons, icons of the system's icon library, the pixels of an icon, and
// shell links. Natively there is no shell: every icon is one built-in default icon and links
// stay unresolved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

using IconHandle = std::uintptr_t;  // 0: none

// The pixels of an icon: a 32-bit colour bitmap (blue, green, red, alpha per pixel) and a
// 1-bit mask, both with rows from the bottom up, each row padded to 4 bytes.
struct IconPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<unsigned char> colour;  // width * 4 bytes per row
  std::vector<unsigned char> mask;    // (width + 31) / 32 * 4 bytes per row
};

class ShellPort {
 public:
  virtual ~ShellPort() = default;
  // The shell's large icon for the type of the path (the file itself is not opened); 0 when
  // there is none.
  virtual IconHandle file_type_icon(const char* path) = 0;
  // Icon number `index` (from 0) of a module's icons, extracted for this module's instance;
  // 0 when there is none.
  virtual IconHandle extract_icon(const char* module_file, unsigned index) = 0;
  // The pixels of an icon; false when they cannot be read.
  virtual bool icon_pixels(IconHandle icon, IconPixels* pixels) = 0;
  virtual void destroy_icon(IconHandle icon) = 0;
  // The target of a shell link file, the network (UNC) form where the link holds one; empty
  // when the file is no link that loads or names no target. COM is initialised by the caller.
  virtual std::string link_target(const char* link_path) = 0;
};

// An icon destroyed when it goes.
class IconOwner {
 public:
  IconOwner(ShellPort* port, IconHandle icon) : port_(port), icon_(icon) {}
  ~IconOwner() {
    if (icon_) port_->destroy_icon(icon_);
  }
  IconOwner(const IconOwner&) = delete;
  IconOwner& operator=(const IconOwner&) = delete;
  IconHandle get() const { return icon_; }

 private:
  ShellPort* port_;
  IconHandle icon_;
};

}  // namespace vx
