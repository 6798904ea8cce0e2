// The resource directory of a PE program image (32- or 64-bit), read from the file's bytes as
// the system loader reads it for a data file. Every offset and size is checked against the
// image: a damaged image gives fewer resources or none, never a read outside the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace vx {

class PeResources {
 public:
  // Reads the headers of an image; false when the bytes are no PE image. An image without a
  // resource directory parses and has no resources.
  bool parse(std::string image);

  // The names of a resource type in directory order (named entries, then numbered ones).
  std::vector<ResourceName> names(std::uint16_t type) const;
  // The first language's data of a resource; false when it is missing or lies outside the
  // image. Text names compare without regard to ASCII case.
  bool find(std::uint16_t type, const ResourceName& name, std::string_view* bytes) const;

  // The names the image exports, in the order of its name table; empty without an export
  // directory. A name that lies outside the image, or runs past it unterminated, is left out.
  std::vector<std::string> export_names() const;

 private:
  struct Entry {
    ResourceName name;
    std::uint32_t target;  // offset in the resource directory, high bit: a subdirectory
  };
  // The file offset of `size` bytes at a relative virtual address, or false.
  bool file_offset(std::uint32_t rva, std::uint32_t size, std::uint32_t* offset) const;
  // The entries of the directory at `dir` (an offset in the resource directory); named
  // entries with their texts only when `texts` (else with an empty text).
  bool entries(std::uint32_t dir, std::vector<Entry>* list, bool texts) const;
  // The entries of the type's name directory.
  bool type_entries(std::uint16_t type, std::vector<Entry>* list, bool texts) const;

  struct Section {
    std::uint32_t address, virtual_size, raw_size, raw_offset;
  };
  std::string image_;
  std::vector<Section> sections_;
  std::uint32_t resource_rva_ = 0;
  std::uint32_t resource_size_ = 0;
  std::uint32_t export_rva_ = 0;
};

}  // namespace vx
