#include "catalogue/icon_file.h"

#include <cstring>

#include "platform/bytes.h"

namespace vx {

bool IconGroupCount(std::string_view group, std::size_t* count) {
  if (group.size() < kIconFileHeaderSize) return false;
  *count = load_le16(group.data() + 4);
  return *count * kIconGroupEntrySize <= group.size() - kIconFileHeaderSize;
}

std::uint16_t IconGroupImageId(std::string_view group, std::size_t index) {
  return load_le16(group.data() + kIconFileHeaderSize + index * kIconGroupEntrySize +
                   kIconGroupEntrySize - 2);
}

bool ParseIconGroup(std::string_view group, std::vector<std::uint16_t>* image_ids) {
  image_ids->clear();
  std::size_t count;
  if (!IconGroupCount(group, &count)) return false;
  for (std::size_t i = 0; i < count; ++i) image_ids->push_back(IconGroupImageId(group, i));
  return true;
}

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kPngHeaderEnd = 26;  // signature, IHDR length and name, its first fields

std::uint32_t load_be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Samples per pixel of a PNG colour type.
std::uint32_t png_channels(unsigned char colour_type) {
  switch (colour_type) {
    case 2:
      return 3;  // RGB
    case 4:
      return 2;  // grey and alpha
    case 6:
      return 4;  // RGBA
    default:
      return 1;  // grey, palette
  }
}

bool png_fields(std::string_view resource, IconSetImage* image) {
  if (resource.size() < kPngHeaderEnd) return false;
  const auto* h = reinterpret_cast<const unsigned char*>(resource.data());
  image->png = true;
  image->width = load_be32(h + 16);
  image->height = load_be32(h + 20);
  image->colour_depth = h[24] * png_channels(h[25]);
  return true;
}

}  // namespace

bool ReadIconImageFields(std::string_view resource, IconSetImage* image) {
  image->bytes.reset();
  image->byte_count = static_cast<std::uint32_t>(resource.size());
  if (resource.substr(0, kPngSignature.size()) == kPngSignature) return png_fields(resource, image);
  if (resource.size() < kBitmapInfoHeaderSize) return false;
  const char* h = resource.data();
  image->png = false;
  image->width = load_le32(h + 4);
  image->height = static_cast<std::uint32_t>(static_cast<std::int32_t>(load_le32(h + 8)) / 2);
  image->colour_depth = static_cast<std::uint32_t>(load_le16(h + 12)) * load_le16(h + 14);
  return true;
}

bool FillIconSetImage(std::string_view resource, IconSetImage* image) {
  if (!ReadIconImageFields(resource, image)) return false;
  image->bytes = std::make_shared<std::string>(resource);
  return true;
}

bool IsPreferredIconImage(const IconSetImage& image) {
  const std::uint32_t d = image.colour_depth;
  return image.width == 32 && (d == 8 || d == 16 || d == 24);
}

// The last preferred image wins: 32-wide images of depths 4, 8 and 24 give index 2. Without a
// preferred one the caller's `chosen` comes back unchanged.
std::uint32_t ChooseIconImage(const IconSet& set, std::uint32_t chosen) {
  for (std::uint32_t i = 0; i < set.images.size(); ++i)
    if (IsPreferredIconImage(set.images[i])) chosen = i;
  return chosen;
}

void IconFileHeader(std::uint16_t count, unsigned char out[kIconFileHeaderSize]) {
  store_le16(out, 0);
  store_le16(out + 2, 1);
  store_le16(out + 4, count);
}

void IconDirEntry(const IconSetImage& image, std::uint32_t offset,
                  unsigned char out[kIconDirEntrySize]) {
  const unsigned char* h = image.header();
  // A size of 256 becomes 0 in the byte, which the icon format reads as 256.
  out[0] = static_cast<unsigned char>(image.width & 0xFF);
  out[1] = static_cast<unsigned char>(image.height & 0xFF);
  // The palette's colour count: depth 4 gives 16, while 8 and above do not fit the byte and give
  // 0.
  out[2] = image.colour_depth < 8 ? static_cast<unsigned char>(1u << image.colour_depth) : 0;
  out[3] = 0;
  store_le16(out + 4, image.png ? 1 : load_le16(h + 12));
  store_le16(out + 6,
             image.png ? static_cast<std::uint16_t>(image.colour_depth) : load_le16(h + 14));
  store_le32(out + 8, image.byte_count);
  store_le32(out + 12, offset);
}

std::string IconImageData(const IconSetImage& image) {
  std::string data(*image.bytes, 0, image.byte_count);
  // Done on a copy, since image bytes may be shared between sets. A PNG has no such field, and the
  // write would damage its data.
  if (!image.png) store_le32(&data[kImageSizeField], 0);
  return data;
}

std::vector<std::string> IconFilePieces(const IconSet& set) {
  std::vector<std::string> pieces;
  pieces.reserve(set.images.size() * 2);
  // Offsets count from the file's start, past the header and all entries, so the header must be
  // written before these pieces. Two images of 1000 and 2000 bytes start at 6 + 2 * 16 = 38 and at
  // 1038.
  std::uint32_t offset =
      static_cast<std::uint32_t>(kIconFileHeaderSize + kIconDirEntrySize * set.images.size());
  for (const IconSetImage& image : set.images) {
    unsigned char entry[kIconDirEntrySize];
    IconDirEntry(image, offset, entry);
    pieces.emplace_back(reinterpret_cast<const char*>(entry), sizeof(entry));
    offset += image.byte_count;
  }
  for (const IconSetImage& image : set.images) pieces.push_back(IconImageData(image));
  return pieces;
}

std::string IconFileBytes(const IconSet& set) {
  std::string file(kIconFileHeaderSize, '\0');
  IconFileHeader(static_cast<std::uint16_t>(set.image_count),
                 reinterpret_cast<unsigned char*>(&file[0]));
  for (const std::string& piece : IconFilePieces(set)) file += piece;
  return file;
}

std::string IconFileFromPixels(const IconPixels& pixels) {
  const std::uint32_t w = pixels.width, h = pixels.height;
  if (w == 0 || h == 0 || w > 256 || h > 256) return {};
  const std::size_t colour_size = static_cast<std::size_t>(w) * h * 4;
  // Mask rows hold one bit per pixel, padded to 4 bytes: a width of 48 gives 8 bytes.
  const std::size_t mask_stride = (w + 31) / 32 * 4;
  const std::size_t mask_size = mask_stride * h;
  if (pixels.colour.size() != colour_size || pixels.mask.size() != mask_size) return {};

  std::string colour(pixels.colour.begin(), pixels.colour.end());
  bool any_alpha = false;
  for (std::size_t i = 3; i < colour.size(); i += 4) any_alpha |= colour[i] != 0;
  // With every alpha byte zero the image would show as fully transparent, so alpha is taken from
  // the mask, where a set bit means transparent.
  if (!any_alpha) {
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const bool transparent = pixels.mask[y * mask_stride + x / 8] & (0x80 >> (x % 8));
        colour[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = transparent ? 0 : '\xFF';
      }
  }

  const std::uint32_t image_size =
      static_cast<std::uint32_t>(kBitmapInfoHeaderSize + colour_size + mask_size);
  // Zero-filled, so header fields not stored below stay 0.
  std::string file(kIconFileHeaderSize + kIconDirEntrySize + kBitmapInfoHeaderSize, '\0');
  char* p = &file[0];
  store_le16(p, 0);
  store_le16(p + 2, 1);
  store_le16(p + 4, 1);
  char* e = p + kIconFileHeaderSize;
  e[0] = static_cast<char>(w & 0xFF);
  e[1] = static_cast<char>(h & 0xFF);
  store_le16(e + 4, 1);
  store_le16(e + 6, 32);
  store_le32(e + 8, image_size);
  store_le32(e + 12, kIconFileHeaderSize + kIconDirEntrySize);
  char* b = e + kIconDirEntrySize;
  store_le32(b, kBitmapInfoHeaderSize);
  store_le32(b + 4, w);
  // Doubled to cover the mask rows that follow the colour rows.
  store_le32(b + 8, h * 2);
  store_le16(b + 12, 1);
  store_le16(b + 14, 32);
  file += colour;
  file.append(pixels.mask.begin(), pixels.mask.end());
  return file;
}

}  // namespace vx
