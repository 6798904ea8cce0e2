// A shell whose icons and links a test scripts: each file-type icon and the library icon is a
// solid square of its own colour, links resolve from a table. Records what was asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace vx::test {

class FakeShell final : public ShellPort {
 public:
  static constexpr IconHandle kFileTypeIcon = 0x100;
  static constexpr IconHandle kLibraryIcon = 0x200;

  IconHandle file_type_icon(const char* path) override {
    type_paths.push_back(path ? path : "");
    return has_file_type_icon ? kFileTypeIcon : 0;
  }
  IconHandle extract_icon(const char* module_file, unsigned index) override {
    extracted.push_back(std::string(module_file ? module_file : "") + "," + std::to_string(index));
    return kLibraryIcon;
  }
  bool icon_pixels(IconHandle icon, IconPixels* pixels) override {
    if (!readable || (icon != kFileTypeIcon && icon != kLibraryIcon)) return false;
    *pixels = solid(icon == kFileTypeIcon ? 0x11 : 0x22);
    return true;
  }
  void destroy_icon(IconHandle icon) override { destroyed.push_back(icon); }
  std::string link_target(const char* link_path) override {
    links_asked.push_back(link_path ? link_path : "");
    auto it = links.find(link_path ? link_path : "");
    return it == links.end() ? std::string() : it->second;
  }

  // A 16x16 square of one colour, fully opaque.
  static IconPixels solid(unsigned char value) {
    IconPixels p;
    p.width = p.height = 16;
    p.colour.assign(16 * 16 * 4, value);
    p.mask.assign(16 * 4, 0);
    return p;
  }

  bool has_file_type_icon = true;
  bool readable = true;
  std::map<std::string, std::string> links;
  std::vector<std::string> type_paths, extracted, links_asked;
  std::vector<IconHandle> destroyed;
};

}  // namespace vx::test
