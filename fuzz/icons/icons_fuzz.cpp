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

// Converts a set to files: the whole set and its chosen image alone, as the extraction does.
void convert(vx::IconSet& set) {
  set.image_count = static_cast<std::uint32_t>(set.images.size());
  const std::string all = vx::IconFileBytes(set);
  std::size_t expected = 6 + 16 * set.images.size();
  for (const auto& image : set.images) expected += image.byte_count;
  check(all.size() == expected);
  if (set.images.empty()) return;
  vx::IconSet one;
  one.image_count = 1;
  one.images.push_back(set.images[vx::ChooseIconImage(set, 0)]);
  const std::string file = vx::IconFileBytes(one);
  check(file.size() == 22 + one.images[0].byte_count);
  check(vx::load_le32(file.data() + 6 + 12) == 22);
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
