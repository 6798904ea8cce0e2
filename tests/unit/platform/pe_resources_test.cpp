// The PE resource reader: Wine's real programs, 32- and 64-bit, and small crafted images,
// whole and damaged, where every failure gives fewer resources, never a read outside.
#include "platform/pe_resources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/icon_file.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "unit/catalogue/pe_builder.h"
#include "unit/catalogue/wine_programs.h"

namespace vx {
namespace {

using test::PeResource;

TEST(PeResourcesReal, WineProgramsHoldIconGroupsWhoseImagesAllResolve) {
  const std::string programs[] = {
      test::wine_program("notepad.exe"),    test::wine_program("winefile.exe"),
      test::wine_program("winemine.exe"),   test::wine_program64("notepad.exe"),
      test::wine_program64("winefile.exe"), test::wine_program64("winemine.exe"),
  };
  for (const std::string& path : programs) {
    SCOPED_TRACE(path);
    std::string image;
    if (platform().files->read_file(path.c_str(), &image) != 0) {
      ADD_FAILURE() << "Wine program missing";
      continue;
    }
    PeResources pe;
    ASSERT_TRUE(pe.parse(image));
    const auto groups = pe.names(14);
    ASSERT_FALSE(groups.empty());
    std::string_view group;
    ASSERT_TRUE(pe.find(14, groups.front(), &group));
    std::vector<std::uint16_t> ids;
    ASSERT_TRUE(ParseIconGroup(group, &ids));
    ASSERT_FALSE(ids.empty());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      std::string_view bytes;
      ASSERT_TRUE(pe.find(3, ResourceName::number(ids[i]), &bytes)) << ids[i];
      // The group entry's byte count is the image resource's size.
      EXPECT_EQ(load_le32(group.data() + 6 + 14 * i + 8), bytes.size()) << ids[i];
    }
    EXPECT_FALSE(pe.find(3, ResourceName::number(0xFFFF), &group));
  }
}

std::vector<PeResource> sample() {
  return {
      {14, ResourceName::number(5), "five"},
      {14, ResourceName::named("MAINICON"), "main"},
      {14, ResourceName::number(2), "two"},
      {3, ResourceName::number(2), "icon two"},
  };
}

// The export names are what tells an administrator whether a companion module offers its entry
// points: the real ones are found, a program lists none, and a cut image reads no further
// than its bytes.
TEST(PeResourcesReal, ExportNamesOfWineModules) {
  struct Case {
    std::string path;
    const char* present;  // an export the module has, or null for none at all
  } cases[] = {
      {test::wine_program("version.dll"), "GetFileVersionInfoA"},
      {test::wine_program64("version.dll"), "VerQueryValueW"},
      {test::wine_program("notepad.exe"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string image;
    ASSERT_EQ(platform().files->read_file(c.path.c_str(), &image), 0);
    PeResources pe;
    ASSERT_TRUE(pe.parse(image));
    const std::vector<std::string> names = pe.export_names();
    if (!c.present) {
      EXPECT_TRUE(names.empty());
      continue;
    }
    EXPECT_NE(std::find(names.begin(), names.end(), c.present), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Exp_StartMemory"), names.end());
    for (std::size_t cut : {image.size() / 2, image.size() - 1, std::size_t{1024}}) {
      PeResources part;
      if (!part.parse(image.substr(0, cut))) continue;
      EXPECT_LE(part.export_names().size(), names.size()) << cut;
    }
  }
}

TEST(PeResourcesCrafted, NamesComeNamedFirstThenByNumberAndAreFoundByEither) {
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    PeResources pe;
    ASSERT_TRUE(pe.parse(test::BuildPeImage(sample(), plus).bytes));
    const auto names = pe.names(14);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_FALSE(names[0].numeric);
    EXPECT_EQ(names[0].text, "MAINICON");
    EXPECT_EQ(names[1].id, 2);
    EXPECT_EQ(names[2].id, 5);
    std::string_view bytes;
    ASSERT_TRUE(pe.find(14, ResourceName::named("MainIcon"), &bytes));
    EXPECT_EQ(bytes, "main");
    ASSERT_TRUE(pe.find(14, ResourceName::number(5), &bytes));
    EXPECT_EQ(bytes, "five");
    ASSERT_TRUE(pe.find(3, ResourceName::number(2), &bytes));
    EXPECT_EQ(bytes, "icon two");
    EXPECT_FALSE(pe.find(3, ResourceName::number(5), &bytes));
    EXPECT_TRUE(pe.names(4).empty());
  }
}

TEST(PeResourcesCrafted, BytesThatAreNoPeImageAreRejected) {
  const std::string image = test::BuildPeImage(sample()).bytes;
  PeResources pe;
  EXPECT_FALSE(pe.parse(""));
  EXPECT_FALSE(pe.parse("MZ"));
  EXPECT_FALSE(pe.parse(std::string(4096, 'x')));
  std::string bad = image;
  store_le32(&bad[0x3C], 0xFFFFFFF0u);  // header offset past the file
  EXPECT_FALSE(pe.parse(bad));
  bad = image;
  store_le16(&bad[0x44 + 20], 0x999);  // unknown optional header magic
  EXPECT_FALSE(pe.parse(bad));
  bad = image;
  store_le16(&bad[0x44 + 2], 0xFFFF);  // more sections than the file holds
  EXPECT_FALSE(pe.parse(bad));
}

TEST(PeResourcesCrafted, DataPastTheFileIsNotFound) {
  const test::PeImage built = test::BuildPeImage(sample());
  struct {
    const char* what;
    std::uint32_t field;  // in the data entry of resource 0
    std::uint32_t value;
  } cases[] = {
      {"size past the file", 4, 0x10000},
      {"size wrapping around", 4, 0xFFFFFFFF},
      {"address outside every section", 0, 0x900000},
      {"address below the section", 0, 0x10},
  };
  for (const auto& c : cases) {
    std::string image = built.bytes;
    store_le32(&image[built.data_entries[0] + c.field], c.value);
    PeResources pe;
    ASSERT_TRUE(pe.parse(image));
    std::string_view bytes;
    EXPECT_FALSE(pe.find(14, ResourceName::number(5), &bytes)) << c.what;
    EXPECT_TRUE(pe.find(14, ResourceName::number(2), &bytes)) << c.what << ": others stay";
  }
  // A directory that counts more entries than the section holds gives nothing.
  std::string image = built.bytes;
  store_le16(&image[built.resource_offset + 14], 0xFFFF);
  PeResources pe;
  ASSERT_TRUE(pe.parse(image));
  EXPECT_TRUE(pe.names(14).empty());
}

TEST(PeResourcesCrafted, EveryTruncationReadsOnlyInsideTheImage) {
  const std::string whole = test::BuildPeImage(sample()).bytes;
  // The section's data ends before the file's padding: cut through headers and resources.
  for (std::size_t n = 0; n <= whole.size(); n += (n < 0x600 ? 1 : 64)) {
    PeResources pe;
    const std::string image = whole.substr(0, n);
    if (!pe.parse(image)) continue;
    for (std::uint16_t type : {3, 14})
      for (const ResourceName& name : pe.names(type)) {
        std::string_view bytes;
        if (pe.find(type, name, &bytes)) {
          EXPECT_LE(bytes.size(), n);
        }
      }
  }
}

}  // namespace
}  // namespace vx
