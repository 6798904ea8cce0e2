// The icon file layout and the image rules: group directories, the fields of an image, the
// bytes of a written file, and files made from pixels.
#include "catalogue/icon_file.h"

#include <gtest/gtest.h>

#include "platform/bytes.h"
#include "unit/catalogue/icon_extraction_fixture.h"
#include "unit/catalogue/pe_builder.h"

namespace vx {
namespace {

// Builds a size x size resource at the given depth and reads its fields back. The EXPECT only
// records a refusal and lets the test go on, so a caller still receives an image then.
IconSetImage image_of(std::uint32_t size, std::uint16_t bits) {
  IconSetImage image;
  EXPECT_TRUE(FillIconSetImage(test::IconImageResource(size, bits), &image));
  return image;
}

// The set holds its count beside the vector, so the count is taken after the last image is added;
// the two must agree.
IconSet set_of(const std::vector<std::pair<std::uint32_t, std::uint16_t>>& images) {
  IconSet set;
  for (auto [size, bits] : images) set.images.push_back(image_of(size, bits));
  set.image_count = static_cast<std::uint32_t>(set.images.size());
  return set;
}

// The identifiers 7, 3, 900 are neither rising nor falling, so a parser that sorted them would
// fail here.
TEST(IconGroup, ListsImageIdentifiersInDirectoryOrder) {
  std::vector<std::uint16_t> ids;
  ASSERT_TRUE(
      ParseIconGroup(test::IconGroupResource({{16, 4, 7}, {32, 8, 3}, {48, 8, 900}}), &ids));
  EXPECT_EQ(ids, (std::vector<std::uint16_t>{7, 3, 900}));
}

// The header takes 6 bytes, with the count at offset 4, and each entry 14, so two entries need 34.
// One byte less, a count of 3 (48 bytes) and a header cut to 5 bytes are refused. A count of 0 is
// accepted although entry bytes follow it, and gives an empty list.
TEST(IconGroup, CountThatDoesNotFitTheResourceIsRejected) {
  std::string group = test::IconGroupResource({{16, 4, 1}, {32, 8, 2}});
  std::vector<std::uint16_t> ids;
  EXPECT_FALSE(ParseIconGroup(group.substr(0, group.size() - 1), &ids));
  store_le16(&group[4], 3);
  EXPECT_FALSE(ParseIconGroup(group, &ids));
  EXPECT_FALSE(ParseIconGroup(group.substr(0, 5), &ids));
  store_le16(&group[4], 0);
  EXPECT_TRUE(ParseIconGroup(group, &ids));
  EXPECT_TRUE(ids.empty());
}

TEST(IconImage, FieldsComeFromTheBitmapInfoHeader) {
  IconSetImage image = image_of(48, 8);
  EXPECT_EQ(image.width, 48u);
  EXPECT_EQ(image.height, 48u);  // the header's 96 covers colour and mask
  EXPECT_EQ(image.colour_depth, 8u);
  EXPECT_EQ(image.byte_count, image.bytes->size());

  // Offset 12 of the bitmap header holds the planes and offset 14 the bits per pixel: 2 planes x 4
  // bits give a depth of 8.
  std::string two_planes = test::IconImageResource(32, 4);
  store_le16(&two_planes[12], 2);
  ASSERT_TRUE(FillIconSetImage(two_planes, &image));
  EXPECT_EQ(image.colour_depth, 8u);  // planes x bits
}

// The bitmap header is 40 bytes long, so 39 is the longest input that still lacks part of it.
TEST(IconImage, ImageSmallerThanItsHeaderCannotBeFilled) {
  IconSetImage image;
  EXPECT_FALSE(FillIconSetImage(test::IconImageResource(16, 4).substr(0, 39), &image));
  EXPECT_FALSE(FillIconSetImage("", &image));
}

TEST(IconImage, PngImageTakesItsFieldsFromThePngHeaderAndIsWrittenUnchanged) {
  // The length is given because the literal contains zero bytes. The 29 bytes are the signature
  // (8), chunk length and type (8), big-endian width and height of 0x100 (8), bit depth 8, colour
  // type 6 and three more bytes. Colour type 6 has four channels, so the depth is 4 x 8 = 32.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\1\0\0\0\1\0\x08\x06\0\0\0", 29);
  png += std::string(40, 'x');
  IconSetImage image;
  ASSERT_TRUE(FillIconSetImage(png, &image));
  EXPECT_EQ(image.width, 256u);
  EXPECT_EQ(image.height, 256u);
  EXPECT_EQ(image.colour_depth, 32u);

  unsigned char entry[16];
  // 22 is where the image of a one-image file starts: 6 bytes of header and 16 of entry.
  IconDirEntry(image, 22, entry);
  EXPECT_EQ(entry[0], 0);  // 256
  EXPECT_EQ(load_le16(entry + 4), 1);
  EXPECT_EQ(load_le16(entry + 6), 32);
  // 25 bytes end just after the bit depth, before the colour type, so the depth of a pixel cannot
  // be worked out.
  EXPECT_FALSE(FillIconSetImage(png.substr(0, 25), &image));
}

// The writer's file, read back: the writer writes a set's own bytes, with the image-size
// field of each bitmap set to 0 while it is written.
class IconFileWriter : public test::IconExtractionTest {
 protected:
  // The writer's result is not looked at: if no file appears, read() gives "(missing)", which the
  // size checks of the tests refuse.
  std::string written(const IconSet& set) {
    WriteIconFile(set, path("out.ico").c_str());
    return read("out.ico");
  }
};

TEST_F(IconFileWriter, OneImageFileIsHeaderEntryAndImage) {
  IconSet set = set_of({{32, 8}});
  const std::string file = written(set);
  const std::string& image = *set.images[0].bytes;
  ASSERT_EQ(file.size(), 6 + 16 + image.size());
  EXPECT_EQ(load_le16(file.data()), 0);
  EXPECT_EQ(load_le16(file.data() + 2), 1);
  EXPECT_EQ(load_le16(file.data() + 4), 1);
  const char* e = file.data() + 6;
  EXPECT_EQ(static_cast<unsigned char>(e[0]), 32);
  EXPECT_EQ(static_cast<unsigned char>(e[1]), 32);
  EXPECT_EQ(e[2], 0);
  EXPECT_EQ(e[3], 0);
  EXPECT_EQ(load_le16(e + 4), 1);
  EXPECT_EQ(load_le16(e + 6), 8);
  EXPECT_EQ(load_le32(e + 8), image.size());
  EXPECT_EQ(load_le32(e + 12), 22u);
  // The image follows with its image-size field at 0, every other byte its own.
  ASSERT_NE(load_le32(image.data() + 20), 0u);
  // Offset 20 of the bitmap header is the image-size field, here behind the 22 bytes of header and
  // entry.
  EXPECT_EQ(load_le32(file.data() + 22 + 20), 0u);
  EXPECT_EQ(file.substr(22, 20), image.substr(0, 20));
  // The comparison resumes at 24, past the four bytes of that field.
  EXPECT_EQ(file.substr(22 + 24), image.substr(24));
  EXPECT_EQ(*set.images[0].bytes, test::IconImageResource(32, 8)) << "the set keeps its bytes";
}

// With three entries the first image starts at 6 + 16 * 3 = 54, and each later one starts where
// the image before it ends. The offset left after the loop must therefore be the file's size.
TEST_F(IconFileWriter, OffsetsAccumulateOverEarlierImages) {
  IconSet set = set_of({{16, 4}, {32, 8}, {48, 32}});
  const std::string file = written(set);
  std::uint32_t offset = 6 + 16 * 3;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(load_le32(file.data() + 6 + 16 * i + 12), offset);
    std::string image = *set.images[i].bytes;
    store_le32(&image[20], 0);
    EXPECT_EQ(file.substr(offset, image.size()), image);
    offset += set.images[i].byte_count;
  }
  EXPECT_EQ(file.size(), offset);
}

// In a PNG, bytes 20 to 23 are the height, so clearing the field as for a bitmap would damage the
// image.
TEST_F(IconFileWriter, PngImageIsWrittenUnchanged) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\1\0\0\0\1\0\x08\x06\0\0\0", 29);
  png += std::string(40, 'x');
  IconSet set;
  set.images.emplace_back();
  ASSERT_TRUE(FillIconSetImage(png, &set.images[0]));
  set.image_count = 1;
  const std::string file = written(set);
  ASSERT_EQ(file.size(), 22 + png.size());
  EXPECT_EQ(file.substr(22), png) << "the PNG header's height is not zeroed";
}

// Below 8 bits the byte holds 2 to the power of the depth, so 4 bits give 16. The 256 colours of 8
// bits do not fit in a byte and are written as 0, as are the greater depths.
TEST(IconDirectoryEntry, ColourCountByteFollowsTheDepth) {
  struct {
    std::uint16_t bits;
    unsigned char count;
  } cases[] = {{1, 2}, {4, 16}, {8, 0}, {24, 0}, {32, 0}};
  for (const auto& c : cases) {
    unsigned char entry[16];
    IconDirEntry(image_of(32, c.bits), 22, entry);
    EXPECT_EQ(entry[2], c.count) << c.bits;
  }
  unsigned char entry[16];
  IconDirEntry(image_of(256, 32), 22, entry);
  EXPECT_EQ(entry[0], 0) << "256 is written as 0";
}

TEST(IconFromPixels, OneImageOf32BitPixelsAndTheMask) {
  IconPixels p;
  p.width = p.height = 16;
  // Each byte is 0x40, the alpha bytes too, so the pixels bring their own alpha.
  p.colour.assign(16 * 16 * 4, 0x40);
  // A mask row has one bit per pixel, padded to 4 bytes: 16 pixels need 2 bytes and take 4.
  p.mask.assign(16 * 4, 0);
  const std::string file = IconFileFromPixels(p);
  const std::uint32_t image = 40 + 16 * 16 * 4 + 16 * 4;
  ASSERT_EQ(file.size(), 22 + image);
  EXPECT_EQ(load_le16(file.data() + 4), 1);
  EXPECT_EQ(load_le32(file.data() + 6 + 8), image);
  EXPECT_EQ(load_le32(file.data() + 6 + 12), 22u);
  EXPECT_EQ(load_le32(file.data() + 22), 40u);
  EXPECT_EQ(load_le32(file.data() + 22 + 8), 32u) << "height of colour and mask";
  EXPECT_EQ(load_le16(file.data() + 22 + 14), 32);
  EXPECT_EQ(file.substr(22 + 40, 4), std::string("\x40\x40\x40\x40", 4)) << "alpha kept";
}

// With every alpha byte 0, the image would be wholly transparent if taken as it is, so alpha is
// made from the mask: a set bit gives 0, a clear one 0xFF.
TEST(IconFromPixels, PixelsWithoutAlphaTakeItFromTheMask) {
  IconPixels p;
  p.width = p.height = 8;
  p.colour.assign(8 * 8 * 4, 0);
  p.mask.assign(8 * 4, 0);
  // The top bit of a mask byte is the leftmost of its eight pixels.
  p.mask[0] = 0x80;  // the first pixel of the bottom row is transparent
  const std::string file = IconFileFromPixels(p);
  ASSERT_FALSE(file.empty());
  // Alpha is the fourth byte of a pixel, so the first two pixels have theirs at 3 and 7 after the
  // 22 bytes of header and entry and the 40 of bitmap header.
  EXPECT_EQ(static_cast<unsigned char>(file[22 + 40 + 3]), 0);
  EXPECT_EQ(static_cast<unsigned char>(file[22 + 40 + 7]), 0xFF);
}

TEST(IconFromPixels, PixelsThatDoNotFitTheirSizeGiveNothing) {
  IconPixels p;
  p.width = p.height = 8;
  // One byte short of the 256 that 8 x 8 pixels of 4 bytes need.
  p.colour.assign(8 * 8 * 4 - 1, 0);
  p.mask.assign(8 * 4, 0);
  EXPECT_TRUE(IconFileFromPixels(p).empty());
  EXPECT_TRUE(IconFileFromPixels(IconPixels{}).empty());
}

}  // namespace
}  // namespace vx
