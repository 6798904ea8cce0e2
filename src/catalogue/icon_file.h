// Icon sets read from program resources and the icon files made from them: the group
// directory, the image fields, the choice of the image to keep, and the byte layout of a
// standard icon file (6-byte header, 16-byte directory entries, the images back to back).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_buffer.h"
#include "platform/shell.h"

namespace vx {

constexpr std::size_t kIconFileHeaderSize = 6;
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::size_t kIconGroupEntrySize = 14;
constexpr std::size_t kBitmapInfoHeaderSize = 40;
constexpr std::size_t kImageSizeField = 20;  // the header's image-size field

// One image of a set: its fields taken from the image's bitmap info header, its bytes an exact
// copy of the icon image resource (header, colour table, colour bitmap, mask bitmap).
struct IconSetImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;        // half the header's height: it covers colour and mask
  std::uint32_t colour_depth = 0;  // planes x bits per pixel
  // Shared by the sets built from one read. The writer sets the header's image-size field to 0
  // while it writes the bytes and restores it after, so the image is never copied for writing.
  std::shared_ptr<std::string> bytes;
  std::uint32_t byte_count = 0;
  // A PNG image (as program icons of 256 pixels are stored) has no bitmap info header: its
  // fields come from the PNG header and its bytes are written unchanged.
  bool png = false;
  const unsigned char* header() const {
    return reinterpret_cast<const unsigned char*>(bytes->data());
  }
};

// A copy of one icon group of a module, its images in the group directory's order.
struct IconSet {
  PathBuffer module_path;
  std::uint32_t image_count = 0;
  std::vector<IconSetImage> images;
};

// The image count of a group directory (reserved, type, count, then count entries of 14 bytes
// ending in the image's identifier); false when the count does not fit the bytes.
bool IconGroupCount(std::string_view group, std::size_t* count);
// The identifier of entry `index` of a group directory whose count fits its bytes.
std::uint16_t IconGroupImageId(std::string_view group, std::size_t index);
// The image identifiers of a group directory; false when the count does not fit the bytes.
bool ParseIconGroup(std::string_view group, std::vector<std::uint16_t>* image_ids);

// The fields of an image read from its resource in place: width, height, colour depth, byte
// count and whether it is a PNG image; its bytes are left empty. False when the bytes are too
// few to hold the bitmap info header (or, for a PNG image, its image header).
bool ReadIconImageFields(std::string_view resource, IconSetImage* image);
// Fills an image from its resource, its bytes copied; false as ReadIconImageFields.
bool FillIconSetImage(std::string_view resource, IconSetImage* image);

// The image to keep: the last one of width 32 and colour depth 8, 16 or 24, else `chosen`.
bool IsPreferredIconImage(const IconSetImage& image);
std::uint32_t ChooseIconImage(const IconSet& set, std::uint32_t chosen);

// The three 16-bit header fields: 0, 1 (icon), the image count.
void IconFileHeader(std::uint16_t count, unsigned char out[kIconFileHeaderSize]);
// A directory entry for an image whose data starts at `offset` in the file.
void IconDirEntry(const IconSetImage& image, std::uint32_t offset,
                  unsigned char out[kIconDirEntrySize]);
// The image's bytes as written: the header's image-size field is 0.
std::string IconImageData(const IconSetImage& image);
// What follows the header, in the pieces the writer writes one by one: a directory entry for
// each image, then each image's data.
std::vector<std::string> IconFilePieces(const IconSet& set);
// The whole file for a set: the header, then the pieces.
std::string IconFileBytes(const IconSet& set);

// A standard one-image icon file of 32-bit pixels and a mask. Pixels without any alpha take
// it from the mask, so that an icon of fewer colours keeps its transparent parts. Empty when
// the pixels do not fit their size.
std::string IconFileFromPixels(const IconPixels& pixels);

}  // namespace vx
