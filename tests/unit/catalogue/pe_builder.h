// Small PE images built by a test: a 32-bit (or 64-bit) image whose only section holds a
// resource directory of the given resources, one language each. The image is what the system
// loader takes as a data file; the offsets it reports let a test damage chosen fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace vx::test {

struct PeResource {
  std::uint16_t type;
  ResourceName name;
  std::string bytes;
};

struct PeImage {
  std::string bytes;
  std::vector<std::uint32_t> data_entries;  // file offset of each resource's data entry
  std::uint32_t resource_offset = 0;        // file offset of the resource directory
};

PeImage BuildPeImage(const std::vector<PeResource>& resources, bool pe32_plus = false);

// An icon image resource: a bitmap info header of the size and depth (planes 1), a colour
// table, colour bits and mask bits of the sizes the header implies, filled with `fill`.
std::string IconImageResource(std::uint32_t size, std::uint16_t bits, unsigned char fill = 0x5A);

// A group directory naming the images (width, height, depth from each), identifiers as given.
struct GroupImage {
  std::uint32_t size;
  std::uint16_t bits;
  std::uint16_t id;
};
std::string IconGroupResource(const std::vector<GroupImage>& images);
// A group directory of `count` entries, each naming `usual` but where `except` (by entry
// index) names another image.
std::string RepeatedIconGroupResource(std::size_t count, const GroupImage& usual,
                                      const std::map<std::size_t, GroupImage>& except = {});

// The resources of a group with id `group_id` and its images (each made by IconImageResource).
std::vector<PeResource> IconGroupResources(std::uint16_t group_id,
                                           const std::vector<GroupImage>& images);

}  // namespace vx::test
