// Program images and icon groups from arbitrary bytes. An input that starts with "MZ" is a
// program: it is written to a temporary folder and its icon extracted as a click extracts it,
// over the native resource, file and shell ports; the icon written is the first icon group's
// chosen image (the last of width 32 and colour depth 8, 16 or 24, else the first) as a
// one-image icon file, or the shell's icon when the program has no usable group. Any other
// input is one group directory whose image identifiers pick slices of the input as images; the
// set is written by the icon file writer, whose file must hold each image back to back after
// the header and the entries. Both read the bytes by a reading of the format of their own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/icon_extract.h"
#include "catalogue/icon_file.h"
#include "common/menu_folder.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/pe_resources.h"
#include "platform/platform.h"
#include "platform/shell.h"

namespace {

using vx::fuzz::check;

constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);

std::uint16_t le16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    static_cast<unsigned char>(s[at + 1]) << 8);
}
std::uint32_t le32(std::string_view s, std::size_t at) {
  return le16(s, at) | static_cast<std::uint32_t>(le16(s, at + 2)) << 16;
}
std::uint32_t be32(std::string_view s, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}
void put16(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8 & 0xFF));
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// An image's fields: from its bitmap info header, or from the image header of a PNG image.
struct Fields {
  bool ok = false;
  bool png = false;
  std::uint32_t width = 0, height = 0, planes = 0, bits = 0;
  std::uint32_t depth() const { return planes * bits; }
};

Fields fields_of(std::string_view image) {
  Fields f;
  if (image.substr(0, kPng.size()) == kPng) {
    if (image.size() < 26) return f;
    f.png = true;
    f.width = be32(image, 16);
    f.height = be32(image, 20);
    const unsigned char type = static_cast<unsigned char>(image[25]);
    f.planes = 1;
    f.bits = static_cast<unsigned char>(image[24]) * (type == 2   ? 3
                                                      : type == 4 ? 2
                                                      : type == 6 ? 4
                                                                  : 1);
  } else {
    if (image.size() < 40) return f;
    f.width = le32(image, 4);
    f.height = static_cast<std::uint32_t>(static_cast<std::int32_t>(le32(image, 8)) / 2);
    f.planes = le16(image, 12);
    f.bits = le16(image, 14);
  }
  f.ok = true;
  return f;
}

// A standard icon file of the images, in order.
std::string icon_file(const std::vector<std::string_view>& images) {
  std::string file;
  put16(file, 0);
  put16(file, 1);
  put16(file, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  std::string data;
  for (std::string_view image : images) {
    const Fields f = fields_of(image);
    file.push_back(static_cast<char>(f.width & 0xFF));
    file.push_back(static_cast<char>(f.height & 0xFF));
    file.push_back(static_cast<char>(f.depth() < 8 ? 1u << f.depth() : 0));
    file.push_back('\0');
    put16(file, f.planes);
    put16(file, f.png ? f.depth() : f.bits);
    put32(file, static_cast<std::uint32_t>(image.size()));
    put32(file, offset);
    offset += static_cast<std::uint32_t>(image.size());
    std::string bytes(image);
    // A bitmap's image-size field is written as 0.
    if (!f.png) bytes.replace(20, 4, 4, '\0');
    data += bytes;
  }
  return file + data;
}

struct Setup {
  vx::fuzz::MenuFolders folders;
  vx::fuzz::QuietUi ui;
  vx::ScopedPlatform ports{vx::Platform{.ui = &ui}};
  const std::string program = folders.path() + "Game.exe";
  const std::string icon = folders.path() + "Game.ico";

  std::string written() const {
    std::string bytes;
    check(vx::platform().files->read_file(icon.c_str(), &bytes) == 0, "no icon file written");
    vx::platform().files->delete_file(icon.c_str());
    return bytes;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// What the extraction must write for the program: its first group's chosen image, or the
// shell's icon for its file type.
std::string expected_icon(const std::string& input, const std::string& program) {
  vx::PeResources pe;
  std::string_view group;
  if (pe.parse(input)) {
    const std::vector<vx::ResourceName> groups = pe.names(14);
    if (!groups.empty() && pe.find(14, groups[0], &group) && group.size() >= 6) {
      const std::size_t count = le16(group, 4);
      std::vector<std::string_view> images;
      std::size_t chosen = 0;
      for (std::size_t i = 0; count > 0 && 6 + 14 * count <= group.size() && i < count; ++i) {
        std::string_view image;
        if (!pe.find(3, vx::ResourceName::number(le16(group, 6 + 14 * i + 12)), &image) ||
            !fields_of(image).ok) {
          images.clear();
          break;
        }
        const Fields f = fields_of(image);
        if (f.width == 32 && (f.depth() == 8 || f.depth() == 16 || f.depth() == 24)) chosen = i;
        images.push_back(image);
      }
      if (!images.empty() && images.size() == count) return icon_file({images[chosen]});
    }
  }
  vx::ShellPort* shell = vx::platform().shell;
  vx::IconPixels pixels;
  check(shell->icon_pixels(shell->file_type_icon(program.c_str()), &pixels), "no shell icon");
  return vx::IconFileFromPixels(pixels);
}

void from_image(const std::string& input) {
  Setup& s = setup();
  vx::fuzz::MenuFolders::write(s.program, input);
  check(vx::ExtractIconToFile(s.program.c_str(), s.icon.c_str()), "the extraction failed");
  if (s.written() != expected_icon(input, s.program)) vx::fuzz::fail("another icon was written");
  // Every image the directory names is read whole: AddressSanitizer stops a read outside the
  // program's bytes.
  vx::PeResources pe;
  if (!pe.parse(input)) return;
  unsigned sum = 0;
  for (const vx::ResourceName& name : pe.names(3)) {
    std::string_view bytes;
    if (pe.find(3, name, &bytes))
      for (char c : bytes) sum += static_cast<unsigned char>(c);
  }
  volatile unsigned kept = sum;
  (void)kept;
}

void from_group(const std::string& input) {
  std::vector<std::uint16_t> ids;
  if (!vx::ParseIconGroup(input, &ids)) return;
  vx::IconSet set;
  std::vector<std::string_view> images;
  for (std::uint16_t id : ids) {
    const std::string_view image = std::string_view(input).substr(id % input.size());
    vx::IconSetImage filled;
    if (!vx::FillIconSetImage(image, &filled)) continue;
    set.images.push_back(filled);
    images.push_back(image);
  }
  set.image_count = static_cast<std::uint32_t>(set.images.size());
  Setup& s = setup();
  vx::WriteIconFile(set, s.icon.c_str());
  check(s.written() == icon_file(images), "the icon file is laid out otherwise");
  for (std::size_t i = 0; i < images.size(); ++i)
    check(*set.images[i].bytes == images[i], "writing changed an image's own bytes");

  // The same bytes as pixels of a small icon.
  vx::IconPixels pixels;
  pixels.width = 1 + static_cast<unsigned char>(input[0]) % 64;
  pixels.height = 1 + static_cast<unsigned char>(input[1]) % 64;
  pixels.colour.assign(input.begin(), input.end());
  pixels.colour.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  pixels.mask.assign((pixels.width + 31) / 32 * 4 * pixels.height, input[2]);
  check(!vx::IconFileFromPixels(pixels).empty(), "pixels that fit gave no icon");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  if (size >= 2 && input[0] == 'M' && input[1] == 'Z')
    from_image(input);
  else if (size >= 6)
    from_group(input);
  return 0;
}
