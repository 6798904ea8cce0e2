// Icon extraction end to end through the program-resources port of the target (our PE reader
// natively, the system loader under Wine) on Wine's programs and on small programs built by
// the test; the shell is a double so that each route shows in the written file.
#include "catalogue/icon_extract.h"

#include <gtest/gtest.h>

#include "doubles/fake_ui.h"
#include "doubles/faulty_output_files.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/pe_resources.h"
#include "platform/platform.h"
#include "unit/catalogue/icon_extraction_fixture.h"
#include "unit/catalogue/pe_builder.h"
#include "unit/catalogue/wine_programs.h"

namespace vx {
namespace {

using test::GroupImage;

using IconExtraction = test::IconExtractionTest;

// Two images are 32 pixels wide and two have 8 bits, but just one is both. Taking the first
// 32-pixel image, or the last 8-bit one, would give the wrong bytes.
const std::vector<GroupImage> kFourImages = {{16, 4, 1}, {32, 4, 2}, {32, 8, 3}, {48, 8, 4}};

TEST_F(IconExtraction, WineProgramGivesItsThirtyTwoPixelEightBitImage) {
  const std::string program = test::wine_program("notepad.exe");
  const std::string target = path("notepad.ico");
  ASSERT_TRUE(ExtractIconToFile(program.c_str(), target.c_str()));
  // The image as the program holds it, read by our own reader.
  std::string image;
  ASSERT_EQ(platform().files->read_file(program.c_str(), &image), 0);
  PeResources pe;
  ASSERT_TRUE(pe.parse(image));
  std::string_view group;
  // Type 14 is an icon group and type 3, used below, a single icon image. The first group is the
  // one expected to be chosen.
  ASSERT_TRUE(pe.find(14, pe.names(14).front(), &group));
  std::vector<std::uint16_t> ids;
  ASSERT_TRUE(ParseIconGroup(group, &ids));
  std::string expected;
  for (std::uint16_t id : ids) {
    std::string_view bytes;
    ASSERT_TRUE(pe.find(3, ResourceName::number(id), &bytes));
    // In a bitmap info header the width is at byte 4 and the bits per pixel at byte 14.
    if (load_le32(bytes.data() + 4) == 32 && load_le16(bytes.data() + 14) == 8) expected = bytes;
  }
  ASSERT_FALSE(expected.empty());
  // Byte 20 holds the header's image size, which the extractor writes as zero, so the expected
  // bytes need the same change.
  store_le32(&expected[20], 0);

  const std::string file = read("notepad.ico");
  // An icon file with one image is a 6-byte header, a 16-byte directory entry and the image.
  ASSERT_EQ(file.size(), 6 + 16 + expected.size());
  EXPECT_EQ(load_le16(file.data() + 4), 1);
  EXPECT_EQ(file[6], 32);
  // The colour count is a single byte, and the 256 colours of an 8-bit image are stored as 0.
  EXPECT_EQ(file[8], 0);
  EXPECT_EQ(load_le16(file.data() + 6 + 6), 8);
  // The entry's offset field points just past header and entry: 6 + 16 = 22.
  EXPECT_EQ(load_le32(file.data() + 6 + 12), 22u);
  EXPECT_EQ(file.substr(22), expected);
  EXPECT_TRUE(ui_.boxes().empty());
}

// The file made of one image of a program built by IconGroupResources: the header, the one
// directory entry and the image, its image-size field 0.
std::string one_image_file(const GroupImage& g) {
  std::string image = test::IconImageResource(g.size, g.bits, static_cast<unsigned char>(g.id));
  std::string file(22, '\0');
  store_le16(&file[2], 1);
  store_le16(&file[4], 1);
  file[6] = file[7] = static_cast<char>(g.size & 0xFF);
  file[8] = static_cast<char>(g.bits < 8 ? 1 << g.bits : 0);
  store_le16(&file[10], 1);
  store_le16(&file[12], g.bits);
  store_le32(&file[14], static_cast<std::uint32_t>(image.size()));
  store_le32(&file[18], 22);
  store_le32(&image[20], 0);
  return file + image;
}

// The image kept of a program's group: the last one 32 pixels wide of 8, 16 or 24 bits, else
// the first; it is written alone.
TEST_F(IconExtraction, LastThirtyTwoPixelImageOfEightSixteenOrTwentyFourBitsElseTheFirstIsKept) {
  struct {
    const char* what;
    std::vector<GroupImage> images;
    std::size_t kept;
  } cases[] = {
      {"16x16 4, 32x32 4, 32x32 8, 48x48 8", kFourImages, 2},
      {"32-pixel images all 4- or 32-bit", {{16, 4, 1}, {32, 4, 2}, {32, 32, 3}, {48, 8, 4}}, 0},
      {"two 32x32 8-bit", {{32, 8, 1}, {16, 8, 2}, {32, 8, 3}}, 2},
      {"16-bit counts", {{32, 8, 1}, {32, 16, 2}}, 1},
      {"24-bit counts", {{32, 4, 1}, {32, 24, 2}}, 1},
      {"1-bit does not", {{32, 1, 1}, {48, 8, 2}}, 0},
      {"other widths do not", {{16, 8, 1}, {48, 8, 2}, {64, 16, 3}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_program("game.exe", test::IconGroupResources(1, c.images));
    ASSERT_TRUE(extract("game.exe"));
    EXPECT_EQ(read("out.ico"), one_image_file(c.images[c.kept]));
  }
  EXPECT_TRUE(shell_.type_paths.empty()) << "no fallback";
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(IconExtraction, NamedGroupAndUpperCaseExtensionAreRead) {
  // No 8-bit image is offered here, so the 4-bit one has to be accepted rather than the shell's
  // icon.
  auto resources = test::IconGroupResources(1, {{32, 4, 7}});
  // The group is the first resource. Giving it a name in place of a number checks that groups are
  // not looked up by number alone.
  resources[0].name = ResourceName::named("GAMEICON");
  write_program("GAME.DLL", resources);
  ASSERT_TRUE(extract("GAME.DLL"));
  EXPECT_EQ(read("out.ico").size(), 22 + test::IconImageResource(32, 4).size());
}

TEST_F(IconExtraction, IconFileIsCopiedByteForByteOverAnOlderTarget) {
  write("GAME.ICO", "any bytes at all\x01\x02");
  // Longer than the new content, so a target that was overwritten without being cut would show a
  // leftover tail.
  write("out.ico", "an older, longer icon file that is replaced");
  EXPECT_TRUE(extract("GAME.ICO"));
  EXPECT_EQ(read("out.ico"), "any bytes at all\x01\x02");
  EXPECT_FALSE(extract("missing.ico", "other.ico")) << "a failed copy has no fallback";
  EXPECT_EQ(read("other.ico"), "(missing)");
}

TEST_F(IconExtraction, FilesWithoutAUsableGroupGetTheShellsFileTypeIcon) {
  auto missing_image = test::IconGroupResources(1, kFourImages);
  missing_image.pop_back();
  auto count_too_big = test::IconGroupResources(1, {{32, 8, 2}});
  store_le16(&count_too_big[0].bytes[4], 2);
  struct {
    const char* what;
    const char* name;
    std::vector<test::PeResource> resources;  // empty: not a program
  } cases[] = {
      {"not a program", "readme.txt", {}},
      {"program without an icon group", "plain.exe", {{6, ResourceName::number(1), "strings"}}},
      {"program with another extension", "saver.scr", test::IconGroupResources(1, kFourImages)},
      {"image resource missing", "broken.exe", missing_image},
      {"group count past its resource", "short.exe", count_too_big},
      {"group without images", "empty.exe", test::IconGroupResources(1, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.resources.empty())
      write(c.name, "just some text, no program");
    else
      write_program(c.name, c.resources);
    shell_.type_paths.clear();
    platform().files->delete_file(path("out.ico").c_str());
    // The route is told without the shell being asked or a file written.
    EXPECT_EQ(IconExtractionRoute(path(c.name).c_str()), IconRoute::kShellIcon);
    EXPECT_TRUE(shell_.type_paths.empty());
    EXPECT_EQ(read("out.ico"), "(missing)");
    EXPECT_TRUE(extract(c.name));
    EXPECT_EQ(read("out.ico"), shell_icon(0x11));
    ASSERT_EQ(shell_.type_paths.size(), 1u);
    EXPECT_EQ(shell_.type_paths[0], path(c.name));
  }
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(shell_.destroyed.size(), 6u) << "each saved icon is released";
}

// The programs whose own icon the extraction writes are told apart from those that get the
// shell's, and an icon file is copied; nothing is written while the route is told.
TEST_F(IconExtraction, RouteIsTheExtractionsOwnDecision) {
  write_program("game.exe", test::IconGroupResources(1, kFourImages));
  auto named = test::IconGroupResources(1, {{32, 4, 7}});
  named[0].name = ResourceName::named("GAMEICON");
  write_program("GAME.DLL", named);
  write("GAME.ICO", "icon bytes");
  struct {
    const char* name;
    IconRoute route;
  } cases[] = {
      {"game.exe", IconRoute::kOwnIcon},
      {"GAME.DLL", IconRoute::kOwnIcon},
      {"GAME.ICO", IconRoute::kCopy},
      {"missing.exe", IconRoute::kShellIcon},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IconExtractionRoute(path(c.name).c_str()), c.route) << c.name;
    EXPECT_EQ(read("out.ico"), "(missing)") << c.name;
  }
  EXPECT_EQ(IconExtractionRoute(test::wine_program("notepad.exe").c_str()), IconRoute::kOwnIcon);
  EXPECT_EQ(IconExtractionRoute(nullptr), IconRoute::kShellIcon);
  EXPECT_TRUE(shell_.type_paths.empty());
  EXPECT_TRUE(ui_.boxes().empty());
}

using CountingResources = test::WatchedResources;

// A program whose resource directory places or sizes a resource past the file's bytes gives
// no icon from it, as if the resource were missing: the shell's icon, no message. Every module
// loaded on the way is unloaded again.
TEST_F(IconExtraction, ResourcesReachingPastTheFileGiveTheShellIconAndEveryModuleIsUnloaded) {
  const test::PeImage built = test::BuildPeImage(test::IconGroupResources(1, {{32, 8, 2}}));
  const std::uint32_t group = built.data_entries[0], image = built.data_entries[1];
  const std::uint32_t image_rva = load_le32(built.bytes.data() + image);
  const std::uint32_t image_size = load_le32(built.bytes.data() + image + 4);
  const std::uint32_t image_at = image_rva - 0x1000 + built.resource_offset;
  // A field of a data entry set to a value; `cut` > 0: the file ends there.
  struct {
    const char* what;
    std::uint32_t field;
    std::uint32_t value;
    std::size_t cut;
  } cases[] = {
      {"image 4 KiB past the file", image + 4, image_size + 4096, 0},
      {"image 16 MiB past the file", image + 4, 0x01000000, 0},
      {"image size wrapping around", image + 4, 0xFFFFFFFF, 0},
      {"image placed at the end of its section", image,
       0x1000 + static_cast<std::uint32_t>(built.bytes.size()) - built.resource_offset - 8, 0},
      {"group past the file", group + 4, 0x10000, 0},
      {"file cut inside the image", image + 4, image_size, image_at + 100},
      // The view of a data file runs on to its last page's end: only the size check, not the
      // start's, stops this one.
      {"image ending 16 bytes past the file", image + 4, image_size, image_at + image_size - 16},
  };
  const std::size_t end_16 = image_at + image_size - 16;
  ASSERT_NE(end_16 % 4096, 0u) << "the file is not whole pages";
  ASSERT_LE(end_16 % 4096 + 16, 4096u) << "the image ends inside the file's last page";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = built.bytes;
    store_le32(&bytes[c.field], c.value);
    if (c.cut) bytes.resize(c.cut);
    write("lying.exe", bytes);
    CountingResources counting;
    Platform p = ports();
    p.resources = &counting;
    ScopedPlatform scope(p);
    platform().files->delete_file(path("out.ico").c_str());
    EXPECT_TRUE(extract("lying.exe"));
    EXPECT_EQ(read("out.ico"), shell_icon(0x11));
    EXPECT_GE(counting.loads, 1);
    EXPECT_EQ(counting.unloads, counting.loads);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// The groups are enumerated and the chosen one's images read from one load of the program; a
// file whose extension gives the shell's icon whatever it holds is not loaded at all.
TEST_F(IconExtraction, EachProgramIsLoadedOnceAndOnlyWhenItsGroupsCanBeUsed) {
  // The same bytes go under each name, so the extension alone decides whether the file is loaded.
  const std::string program = test::BuildPeImage(test::IconGroupResources(1, kFourImages)).bytes;
  struct {
    const char* name;
    int loads;
    bool own_icon;
  } cases[] = {
      {"game.exe", 1, true},
      {"GAME.DLL", 1, true},
      {"saver.scr", 0, false},
      {"panel.cpl", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.name, program);
    CountingResources counting;
    Platform p = ports();
    p.resources = &counting;
    ScopedPlatform scope(p);
    shell_.type_paths.clear();
    ASSERT_TRUE(extract(c.name));
    // A single load covers both the listing of groups and the reading of images; a second one for
    // the images would make this 2.
    EXPECT_EQ(counting.loads, c.loads);
    EXPECT_EQ(counting.unloads, c.loads);
    if (c.own_icon) {
      EXPECT_EQ(read("out.ico").size(), 22 + test::IconImageResource(32, 8).size());
      EXPECT_TRUE(shell_.type_paths.empty());
    } else {
      EXPECT_EQ(read("out.ico"), shell_icon(0x11));
    }
  }
}

TEST_F(IconExtraction, WithoutAFileTypeIconTheShellLibraryIconIsSaved) {
  // Takes away the first fallback, so the next one, icon 1 of shell32.dll, has to serve.
  shell_.has_file_type_icon = false;
  write("readme.txt", "text");
  EXPECT_TRUE(extract("readme.txt"));
  EXPECT_EQ(read("out.ico"), shell_icon(0x22));
  EXPECT_EQ(shell_.extracted, (std::vector<std::string>{"shell32.dll,1"}));
}

TEST_F(IconExtraction, ImageSmallerThanItsHeaderIsReportedThenTheShellIconSavedItsRouteSilently) {
  auto resources = test::IconGroupResources(1, {{32, 8, 2}});
  resources[1].bytes.resize(39);
  write_program("game.exe", resources);
  // Telling the route says nothing: it is no extraction, and no one may have to click.
  EXPECT_EQ(IconExtractionRoute(path("game.exe").c_str()), IconRoute::kShellIcon);
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_TRUE(extract("game.exe"));
  const auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "转换成图标内部格式时出错!");
  EXPECT_EQ(boxes[0].caption, path("game.exe"));
  EXPECT_EQ(boxes[0].owner, 0x1234u);
  EXPECT_EQ(boxes[0].style, mb::kOk);
  EXPECT_EQ(read("out.ico"), shell_icon(0x11));
}

TEST_F(IconExtraction, MissingArgumentsGiveFalse) {
  EXPECT_FALSE(ExtractIconToFile(nullptr, path("out.ico").c_str()));
  EXPECT_FALSE(ExtractIconToFile(path("a.exe").c_str(), nullptr));
}

// A write that breaks off (a full disk), or a close that fails, removes its file: a partial icon
// would pass for a made one. A file that cannot be created is left as it was.
TEST_F(IconExtraction, WriterFailuresShowTheirMessageOnlyForCreationAndHeaderAndLeaveNoFile) {
  write_program("game.exe", test::IconGroupResources(1, {{32, 8, 2}}));
  struct {
    const char* what;
    bool fail_create;
    int fail_write, short_write;
    const char* message;  // null: none
    int fail_close = 0;
  } cases[] = {
      {"creation", true, 0, 0, "文件建立时出错!"},
      {"first header field", false, 1, 0, "写图标文件头时出错!"},
      {"last header field short", false, 0, 3, "写图标文件头时出错!"},
      {"directory entry short", false, 0, 4, nullptr},
      {"image fails", false, 5, 0, nullptr},
      {"image short", false, 0, 5, nullptr},
      {"close fails", false, 0, 0, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeUi ui;
    test::FaultyOutputFiles output;
    output.fail_create = c.fail_create;
    output.fail_write = c.fail_write;
    output.short_write = c.short_write;
    output.fail_close = c.fail_close;
    Platform p;
    p.ui = &ui;
    p.shell = &shell_;
    p.output_files = &output;
    ScopedPlatform scope(p);
    write("out.ico", "an older icon");
    EXPECT_TRUE(extract("game.exe")) << "the icon counts as written";
    const auto boxes = ui.boxes();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, path("out.ico"));
      EXPECT_EQ(boxes[0].owner, 0x1234u);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(output.closes, c.fail_create ? 0 : 1);
    EXPECT_EQ(read("out.ico"), c.fail_create ? "an older icon" : "(missing)");
    EXPECT_TRUE(shell_.type_paths.empty()) << "no fallback after a written icon";
  }
}

// What each route tells its caller it left at the target, beside the answer it gives: only a
// file our writer wrote whole is an icon, a copy is as empty as its source, and a write that
// failed or broke off is nothing, whatever was at the target before.
TEST_F(IconExtraction, EachRouteTellsWhatItLeftAtTheTarget) {
  write_program("game.exe", test::IconGroupResources(1, {{32, 8, 2}}));
  write("readme.txt", "text");
  write("game.ico", "icon bytes");
  write("empty.ico", "");
  using Made = IconFileMade;
  struct {
    const char* what;
    const char* source;
    bool fail_create = false;
    int fail_write = 0;
    bool unreadable_shell_icon = false;
    bool answer;
    Made made;
    int fail_close = 0;
  } cases[] = {
      {"own icon", "game.exe", false, 0, false, true, Made::kIcon},
      {"own icon, creation fails", "game.exe", true, 0, false, true, Made::kNone},
      {"own icon, image write fails", "game.exe", false, 5, false, true, Made::kNone},
      {"own icon, close fails", "game.exe", false, 0, false, true, Made::kNone, 1},
      {"shell icon", "readme.txt", false, 0, false, true, Made::kIcon},
      {"shell icon, write fails", "readme.txt", false, 1, false, true, Made::kNone},
      {"shell icon, close fails", "readme.txt", false, 0, false, true, Made::kNone, 1},
      {"shell icon without pixels", "readme.txt", false, 0, true, true, Made::kNone},
      {"icon file copied", "game.ico", false, 0, false, true, Made::kCopied},
      {"empty icon file copied", "empty.ico", false, 0, false, true, Made::kCopied},
      {"icon file missing", "missing.ico", false, 0, false, false, Made::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FaultyOutputFiles output;
    output.fail_create = c.fail_create;
    output.fail_write = c.fail_write;
    output.fail_close = c.fail_close;
    shell_.readable = !c.unreadable_shell_icon;
    Platform p = ports();
    p.output_files = &output;
    ScopedPlatform scope(p);
    write("out.ico", "an older icon");
    Made made = Made::kIcon;
    EXPECT_EQ(ExtractIconToFile(path(c.source).c_str(), path("out.ico").c_str(), 0, &made),
              c.answer);
    EXPECT_EQ(made, c.made);
    if (c.made == Made::kIcon) {
      EXPECT_NE(read("out.ico"), "an older icon");
    }
  }
  Made made = Made::kIcon;
  EXPECT_FALSE(ExtractIconToFile(nullptr, path("out.ico").c_str(), 0, &made));
  EXPECT_EQ(made, Made::kNone);

  // A target named after a device is written to the device on Windows, which keeps no file
  // (NUL only: on Wine the others may reach a real port).
  const struct {
    const char* source;
    const char* target;
    Made made;
  } targets[] = {
      {"game.exe", "nul.ico", Made::kNone},
      {"readme.txt", "Nul .ico", Made::kNone},
      {"game.ico", "NUL.backup.ico", Made::kNone},
      {"game.exe", "nullify.ico", Made::kIcon},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.target);
    made = Made::kIcon;
    EXPECT_TRUE(ExtractIconToFile(path(t.source).c_str(), path(t.target).c_str(), 0, &made));
    EXPECT_EQ(made, t.made);
  }
}

TEST_F(IconExtraction, ShellIconThatCannotBeWrittenWholeLeavesNoFile) {
  struct {
    const char* what;
    int fail_write, short_write, fail_close;
  } cases[] = {
      {"failed write", 1, 0, 0},
      {"short write", 0, 1, 0},
      {"failed close", 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FaultyOutputFiles output;
    output.fail_write = c.fail_write;
    output.short_write = c.short_write;
    output.fail_close = c.fail_close;
    Platform p;
    p.shell = &shell_;
    p.output_files = &output;
    ScopedPlatform scope(p);
    write("readme.txt", "text");
    EXPECT_TRUE(extract("readme.txt"));
    EXPECT_EQ(output.writes, 1);
    EXPECT_EQ(output.closes, 1);
    EXPECT_EQ(read("out.ico"), "(missing)");
  }
}

TEST_F(IconExtraction, SavedIconIsReleasedAndNothingWrittenWhenItsPixelsCannotBeRead) {
  shell_.readable = false;
  SaveIconAsPicture(test::FakeShell::kFileTypeIcon, path("out.ico").c_str());
  EXPECT_EQ(read("out.ico"), "(missing)");
  // The function takes over the icon handle and releases it even when it cannot read the pixels.
  EXPECT_EQ(shell_.destroyed, (std::vector<IconHandle>{test::FakeShell::kFileTypeIcon}));
  SaveIconAsPicture(0, path("out.ico").c_str());
  // Still the one release from above: a zero handle is neither saved nor released.
  EXPECT_EQ(shell_.destroyed.size(), 1u);
}

TEST_F(IconExtraction, FileTypeIconOfAnEmptyPathIsNone) {
  EXPECT_EQ(GetFileTypeIcon(""), 0u);
  EXPECT_EQ(GetFileTypeIcon(nullptr), 0u);
  // An empty or null path is turned away before the shell is asked.
  EXPECT_TRUE(shell_.type_paths.empty());
  EXPECT_EQ(GetFileTypeIcon("C:\\Games\\a.exe"), test::FakeShell::kFileTypeIcon);
}

TEST_F(IconExtraction, TargetsOwnShellIconIsWrittenAsAStandardOneImageIconFile) {
  // The target's real shell: Wine's file-type icon, or the built-in icon natively.
  Platform p;
  // The real shell replaces the double here, so the checks below look at the file's structure and
  // not at exact pixels.
  p.shell = native_platform().shell;
  ScopedPlatform scope(p);
  write("readme.txt", "text");
  ASSERT_TRUE(extract("readme.txt"));
  const std::string file = read("out.ico");
  ASSERT_GT(file.size(), 22u + 40u);
  // Type 1 in the file header means icon; the next field is the number of images.
  EXPECT_EQ(load_le16(file.data() + 2), 1);
  EXPECT_EQ(load_le16(file.data() + 4), 1);
  // The entry's size field must cover everything after the first 22 bytes, so no stray bytes
  // follow the image.
  EXPECT_EQ(load_le32(file.data() + 6 + 8), file.size() - 22);
  EXPECT_EQ(load_le32(file.data() + 6 + 12), 22u);
  EXPECT_EQ(load_le32(file.data() + 22), 40u) << "a bitmap info header";
}

}  // namespace
}  // namespace vx
