// Program images and icon groups from arbitrary bytes: an input that starts with "MZ" is read
// as a PE image and every icon group in it converted to icon files; any other input is one
// group directory whose image identifiers pick slices of the input as image resources. Every
// conversion keeps the icon file layout; nothing is read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/icon_file.h"
#include "platform/bytes.h"
#include "platform/pe_resources.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Lays a set out as the icon writer does, entry by entry: each entry gives its image's byte
// count and an offset just past the earlier images, and a bitmap image holds its info header.
void convert(vx::IconSet& set) {
  set.image_count = static_cast<std::uint32_t>(set.images.size());
  unsigned char header[vx::kIconFileHeaderSize];
  vx::IconFileHeader(static_cast<std::uint16_t>(set.images.size()), header);
  check(vx::load_le16(header + 4) == static_cast<std::uint16_t>(set.images.size()));
  std::uint64_t offset = vx::kIconFileHeaderSize + vx::kIconDirEntrySize * set.images.size();
  for (const vx::IconSetImage& image : set.images) {
    unsigned char entry[vx::kIconDirEntrySize];
    vx::IconDirEntry(image, static_cast<std::uint32_t>(offset), entry);
    check(vx::load_le32(entry + 8) == image.byte_count);
    check(vx::load_le32(entry + 12) == static_cast<std::uint32_t>(offset));
    check(image.png || image.byte_count >= 40);
    offset += image.byte_count;
  }
}

void from_image(const std::string& input) {
  vx::PeResources pe;
  if (!pe.parse(input)) return;
  for (const auto& name : pe.names(14)) {
    std::string_view group;
    std::vector<std::uint16_t> ids;
    if (!pe.find(14, name, &group) || !vx::ParseIconGroup(group, &ids)) continue;
    vx::IconSet set;
    bool complete = true;
    for (std::uint16_t id : ids) {
      std::string_view bytes;
      vx::IconSetImage image;
      if (!pe.find(3, vx::ResourceName::number(id), &bytes) ||
          !vx::FillIconSetImage(bytes, &image)) {
        complete = false;
        break;
      }
      set.images.push_back(image);
    }
    if (complete) convert(set);
  }
  for (const auto& name : pe.names(3)) {
    std::string_view bytes;
    pe.find(3, name, &bytes);
  }
}

void from_group(const std::string& input) {
  std::vector<std::uint16_t> ids;
  if (!vx::ParseIconGroup(input, &ids)) return;
  vx::IconSet set;
  for (std::uint16_t id : ids) {
    vx::IconSetImage image;
    if (vx::FillIconSetImage(std::string_view(input).substr(id % input.size()), &image))
      set.images.push_back(image);
  }
  convert(set);
  // The same bytes as pixels of a small icon.
  vx::IconPixels pixels;
  pixels.width = 1 + static_cast<unsigned char>(input[0]) % 64;
  pixels.height = 1 + static_cast<unsigned char>(input[1]) % 64;
  pixels.colour.assign(input.begin(), input.end());
  pixels.colour.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  pixels.mask.assign((pixels.width + 31) / 32 * 4 * pixels.height, input[2]);
  check(!vx::IconFileFromPixels(pixels).empty());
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
