// The memory an icon extraction takes, metered by this program's own operator new: a group
// that names one large image tens of thousands of times costs what one image costs, and a
// program whose chosen image cannot be copied for want of memory gets no icon, so that the
// synchronisation names it and makes it later, never the shell's icon in its place.
#include <gtest/gtest.h>

#include <map>

#include "catalogue/category_sync.h"
#include "catalogue/icon_extract.h"
#include "doubles/fake_ui.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "unit/catalogue/allocation_meter.h"
#include "unit/catalogue/catalogue_fixture.h"
#include "unit/catalogue/icon_extraction_fixture.h"
#include "unit/catalogue/pe_builder.h"

namespace vx {
namespace {

using test::AllocationMeter;
using test::GroupImage;

// Once the program `armed` is loaded, the next allocation of at least `fail_at_least` bytes
// fails, as if memory ran out copying its icon.
class ArmingResources final : public test::WatchedResources {
 public:
  ArmingResources(std::string armed, std::size_t fail_at_least)
      : armed_(std::move(armed)), fail_at_least_(fail_at_least) {}
  ~ArmingResources() override { AllocationMeter::fail_next_of_at_least(0); }

 protected:
  void loaded(const char* path) override {
    if (path == armed_) AllocationMeter::fail_next_of_at_least(fail_at_least_);
  }

 private:
  std::string armed_;
  std::size_t fail_at_least_;
};

// An image resource as the icon file holds it: the image-size field 0.
std::string as_written(std::string image) {
  store_le32(&image[20], 0);
  return image;
}

using IconMemory = test::IconExtractionTest;

// 65,535 entries naming one 256-pixel image (270 KB): a copy per entry would be 17 GB.
TEST_F(IconMemory, AGroupNamingOneLargeImageOverAndOverCostsOneCopyOfIt) {
  const GroupImage large{256, 32, 1};
  const std::string large_image = test::IconImageResource(256, 32, 0x11);
  const std::string small_a = test::IconImageResource(32, 8, 0x22);
  const std::string small_b = test::IconImageResource(32, 8, 0x33);
  struct {
    const char* what;
    std::map<std::size_t, GroupImage> except;
    const std::string& expected;
  } cases[] = {
      {"every entry names the large image: the first is kept", {}, large_image},
      {"two 32-pixel 8-bit entries among them: the later is kept",
       {{30000, {32, 8, 2}}, {50000, {32, 8, 3}}},
       small_b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program =
        test::BuildPeImage(
            {{14, ResourceName::number(1), test::RepeatedIconGroupResource(65535, large, c.except)},
             {3, ResourceName::number(1), large_image},
             {3, ResourceName::number(2), small_a},
             {3, ResourceName::number(3), small_b}})
            .bytes;
    write("many.exe", program);
    platform().files->delete_file(path("out.ico").c_str());

    const std::size_t before = AllocationMeter::live();
    AllocationMeter::reset_peak();
    bool made;
    {
      // Far below what copying each entry takes, far above what the extraction needs.
      test::ScopedAllocationLimit limit(64u << 20);
      made = extract("many.exe");
    }
    const std::size_t taken = AllocationMeter::peak() - before;
    EXPECT_TRUE(made);
    EXPECT_LE(taken, 4 * program.size())
        << "bytes at the peak, for a program of " << program.size();
    const std::string file = read("out.ico");
    ASSERT_EQ(file.size(), 22 + c.expected.size());
    EXPECT_EQ(load_le16(file.data() + 4), 1);
    EXPECT_EQ(file.substr(22), as_written(c.expected));
    EXPECT_TRUE(shell_.type_paths.empty()) << "no fallback";
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// The chosen image cannot be copied: the message of a failed allocation, no icon, false, and
// the shell's icon is not saved in its place. An older target is left as it was.
TEST_F(IconMemory, NoMemoryForTheChosenImageMakesNoIconAndReportsFailure) {
  const std::string image = test::IconImageResource(32, 8, 3);
  write("game.exe",
        test::BuildPeImage(test::IconGroupResources(1, {{16, 4, 1}, {32, 8, 3}})).bytes);
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older target" : "no target");
    if (older)
      write("out.ico", "an older icon");
    else
      platform().files->delete_file(path("out.ico").c_str());
    test::FakeUi ui;
    ArmingResources resources(path("game.exe"), image.size());
    Platform p = ports();
    p.ui = &ui;
    p.resources = &resources;
    ScopedPlatform scope(p);
    EXPECT_FALSE(extract("game.exe"));
    EXPECT_EQ(read("out.ico"), older ? "an older icon" : "(missing)");
    EXPECT_TRUE(shell_.type_paths.empty()) << "no shell icon stands for the program";
    const auto boxes = ui.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "内存分配出错!");
    EXPECT_EQ(boxes[0].caption, path("game.exe"));
    EXPECT_EQ(boxes[0].owner, 0x1234u);
  }
  // With memory again, the program's own icon.
  ASSERT_TRUE(extract("game.exe"));
  EXPECT_EQ(read("out.ico").substr(22), as_written(image));
}

// Nor does a shell's icon whose file cannot be put together: it is released, nothing is
// written, and the extraction answers false.
TEST_F(IconMemory, NoMemoryForTheShellsIconWritesNothingAndReportsFailure) {
  write("readme.txt", "no program");
  AllocationMeter::fail_next_of_at_least(16 * 16 * 4);  // the icon's pixels
  EXPECT_FALSE(extract("readme.txt"));
  AllocationMeter::fail_next_of_at_least(0);
  EXPECT_EQ(read("out.ico"), "(missing)");
  EXPECT_EQ(shell_.destroyed, std::vector<IconHandle>{test::FakeShell::kFileTypeIcon});
}

class IconMemorySync : public test::CatalogueTest {};

// A watched synchronisation names the program whose icon could not be made and makes none for
// it; the next one makes the program's own icon.
TEST_F(IconMemorySync, AProgramWithoutMemoryForItsIconIsNamedAndMadeByTheNextSync) {
  add_program("A.exe", 1);
  add_program("B.exe", 2);
  SyncHooks hooks;
  hooks.check_icons = true;
  {
    ArmingResources resources(in(programs(), "B.exe"), test::IconImageResource(32, 8).size());
    Platform p = platform();
    p.resources = &resources;
    ScopedPlatform scope(p);
    const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, hooks);
    EXPECT_EQ(done.failed_programs, std::vector<std::string>{in(programs(), "B.exe")});
    EXPECT_EQ(done.made, 1u);
  }
  EXPECT_EQ(names(shared()), std::vector<std::string>{"A.ico"});
  EXPECT_TRUE(shell_.type_paths.empty());

  const SyncOutcome next = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_TRUE(next.failed_programs.empty());
  EXPECT_EQ(next.made, 1u);
  EXPECT_EQ(read(in(shared(), "B.ico")), icon(2));
}

}  // namespace
}  // namespace vx
