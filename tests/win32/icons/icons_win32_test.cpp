// Icon extraction and shortcut resolution on Wine's real loader, shell and shell links: the
// icons written load back as icons, the system loader and our own PE reader give the same
// file, a module built here pins the image choice, and each route of the extraction.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "catalogue/icon_extract.h"
#include "config/shortcut.h"
#include "doubles/fake_ui.h"
#include "doubles/pe_file_resources.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/win32/com/com_owners.h"
#include "support/paths.h"
#include "support/temp_folder.h"
#include "unit/catalogue/pe_builder.h"
#include "unit/catalogue/wine_programs.h"
#include "win32/support/wine_support.h"

namespace vx {
namespace {

using win32::ComPtr;

class WineIcons : public ::testing::Test {
 protected:
  WineIcons() : scope_(ports()) {}
  Platform ports() {
    Platform p;
    p.ui = &ui_;
    return p;
  }
  std::string path(const std::string& name) const { return folder_.path() + name; }
  std::string read(const std::string& file) {
    std::string bytes;
    return platform().files->read_file(file.c_str(), &bytes) == 0 ? bytes : "(missing)";
  }
  void write(const std::string& file, const std::string& bytes) {
    ASSERT_EQ(platform().files->write_file(file.c_str(), bytes), 0);
  }
  // The icon file the shell's own icon for a path's type gives through our writer.
  std::string file_type_icon_file(const std::string& for_path) {
    IconHandle icon = GetFileTypeIcon(for_path.c_str());
    EXPECT_NE(icon, 0u);
    IconOwner owner(platform().shell, icon);
    IconPixels pixels;
    EXPECT_TRUE(platform().shell->icon_pixels(icon, &pixels));
    return IconFileFromPixels(pixels);
  }

  // The icon file of a program as the native build makes it, read by our PE reader.
  std::string by_our_reader(const std::string& program) {
    test::PeFileResources reader;
    Platform p;
    p.resources = &reader;
    ScopedPlatform scope(p);
    const std::string target = path("reader.ico");
    EXPECT_TRUE(ExtractIconToFile(program.c_str(), target.c_str()));
    return read(target);
  }

  win32::ComInitialization com_;
  test::TempFolder folder_;
  test::FakeUi ui_;
  ScopedPlatform scope_;
};

// An icon file loads back as an icon, from its bytes and from the file.
void expect_loads_as_icon(const std::string& file_path, const std::string& bytes) {
  ASSERT_GE(bytes.size(), 22u);
  const std::uint32_t size = load_le32(bytes.data() + 6 + 8);
  const std::uint32_t offset = load_le32(bytes.data() + 6 + 12);
  ASSERT_EQ(bytes.size(), offset + size);
  std::string image = bytes.substr(offset);
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<BYTE*>(&image[0]), size, TRUE, 0x00030000,
                                        0, 0, LR_DEFAULTCOLOR);
  EXPECT_NE(icon, nullptr) << file_path;
  if (icon) DestroyIcon(icon);
  HANDLE loaded = LoadImageA(nullptr, file_path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
  EXPECT_NE(loaded, nullptr) << file_path;
  if (loaded) DestroyIcon(static_cast<HICON>(loaded));
}

TEST_F(WineIcons, WineProgramsGiveIconsThatLoadBackAndMatchOurOwnReader) {
  for (const char* name : {"notepad.exe", "winefile.exe", "winemine.exe"}) {
    SCOPED_TRACE(name);
    const std::string program = test::wine_program(name);
    const std::string by_loader = path("loader.ico");
    ASSERT_TRUE(ExtractIconToFile(program.c_str(), by_loader.c_str()));
    const std::string bytes = read(by_loader);
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 32);
    EXPECT_EQ(load_le16(bytes.data() + 6 + 6), 8);
    expect_loads_as_icon(by_loader, bytes);
    EXPECT_EQ(by_our_reader(program), bytes);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(WineIcons, ModuleBuiltHereGivesItsThirtyTwoPixelEightBitImage) {
  const std::string module = test::windows_path(VX_FOUR_IMAGES);
  ASSERT_TRUE(ExtractIconToFile(module.c_str(), path("four.ico").c_str()));
  const std::string bytes = read(path("four.ico"));
  const std::uint32_t image = 40 + 256 * 4 + (32 + 4) * 32;
  ASSERT_EQ(bytes.size(), 6 + 16 + image);
  EXPECT_EQ(load_le16(bytes.data() + 4), 1);
  EXPECT_EQ(static_cast<unsigned char>(bytes[6]), 32);
  EXPECT_EQ(static_cast<unsigned char>(bytes[7]), 32);
  EXPECT_EQ(bytes[8], 0) << "colour count of an 8-bit image";
  EXPECT_EQ(load_le16(bytes.data() + 6 + 6), 8);
  EXPECT_EQ(load_le32(bytes.data() + 6 + 8), image);
  EXPECT_EQ(load_le32(bytes.data() + 6 + 12), 22u);
  EXPECT_EQ(load_le32(bytes.data() + 22 + 20), 0u) << "image-size field";
  EXPECT_EQ(static_cast<unsigned char>(bytes[22 + 40 + 256 * 4]), 0x33) << "the third image";
  expect_loads_as_icon(path("four.ico"), bytes);
}

// A group of 65,535 entries naming one 256-pixel image, read by the system loader: that image,
// whole, as an icon that loads back; our own reader gives the same file.
TEST_F(WineIcons, GroupNamingOneImageOverAndOverGivesThatImageAsALoadableIcon) {
  const std::string image = test::IconImageResource(256, 32, 0x44);
  const std::string program = path("many.exe");
  write(program, test::BuildPeImage({{14, ResourceName::number(1),
                                      test::RepeatedIconGroupResource(65535, {256, 32, 1})},
                                     {3, ResourceName::number(1), image}})
                     .bytes);
  const std::string by_loader = path("loader.ico");
  ASSERT_TRUE(ExtractIconToFile(program.c_str(), by_loader.c_str()));
  const std::string bytes = read(by_loader);
  ASSERT_EQ(bytes.size(), 22 + image.size());
  EXPECT_EQ(bytes[6], 0) << "256 pixels are written as 0";
  EXPECT_EQ(load_le32(bytes.data() + 22 + 20), 0u) << "image-size field";
  EXPECT_EQ(bytes.substr(22 + 24), image.substr(24));
  expect_loads_as_icon(by_loader, bytes);
  EXPECT_EQ(by_our_reader(program), bytes);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(WineIcons, IconFileIsCopiedByteForByte) {
  const std::string source = path("GAME.ICO");
  std::string icon = read(test::windows_path(VX_FOUR_IMAGES));  // any bytes will do
  write(source, icon.substr(0, 300));
  write(path("out.ico"), std::string(1000, 'x'));
  EXPECT_TRUE(ExtractIconToFile(source.c_str(), path("out.ico").c_str()));
  EXPECT_EQ(read(path("out.ico")), icon.substr(0, 300));
}

TEST_F(WineIcons, OtherFilesGetTheShellsIconForTheirType) {
  const std::string text = path("readme.txt");
  write(text, "not a program");
  const std::string saver = path("game.scr");  // a program with icons, another extension
  write(saver, read(test::wine_program("notepad.exe")));
  auto group = test::IconGroupResources(1, {{32, 8, 2}, {16, 4, 3}});
  group.pop_back();  // the group names an image that is missing
  const std::string broken = path("broken.exe");
  write(broken, test::BuildPeImage(group).bytes);
  for (const std::string& source : {text, saver, broken}) {
    SCOPED_TRACE(source);
    const std::string target = path("out.ico");
    ASSERT_TRUE(ExtractIconToFile(source.c_str(), target.c_str()));
    const std::string bytes = read(target);
    EXPECT_TRUE(bytes == file_type_icon_file(source)) << "the shell's icon for the type";
    expect_loads_as_icon(target, bytes);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// A program whose icon image claims bytes past the end of its file gives the shell's icon,
// and the file is free again once the extraction is over: a program file still mapped cannot
// be rewritten (Wine answers ERROR_USER_MAPPED_FILE, as Windows does), so a game updater
// would fail until the browser closes.
TEST_F(WineIcons, ProgramWithAnImagePastItsEndGivesTheShellIconAndCanBeRewrittenAtOnce) {
  const test::PeImage built = test::BuildPeImage(test::IconGroupResources(1, {{32, 8, 2}}));
  const std::uint32_t size_field = built.data_entries[1] + 4;
  const std::string program = path("lying.exe"), target = path("out.ico");
  for (std::uint32_t past : {0x1000u, 0x1000000u}) {
    SCOPED_TRACE(past);
    std::string bytes = built.bytes;
    store_le32(&bytes[size_field], load_le32(bytes.data() + size_field) + past);
    write(program, bytes);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ExtractIconToFile(program.c_str(), target.c_str()));
    EXPECT_TRUE(read(target) == file_type_icon_file(program)) << "the shell's icon for the type";
    EXPECT_EQ(platform().files->write_file(program.c_str(), "updated"), 0);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// A program whose image's data entry is the last 4 bytes of a file of whole pages: the entry's
// size field lies past the mapped view, beyond the file. It gives the shell's icon, and the
// file is free again at once.
TEST_F(WineIcons, ProgramWhoseDataEntryEndsPastItsFileGivesTheShellIcon) {
  const test::PeImage built = test::BuildPeImage(test::IconGroupResources(1, {{32, 8, 2}}));
  const std::uint32_t entry = built.data_entries[1];
  const std::uint32_t entry_offset = entry - built.resource_offset;
  std::string bytes = built.bytes;
  constexpr std::uint32_t kEnd = 0x1000;
  ASSERT_LT(bytes.size() + 16, kEnd);
  bytes.resize(kEnd, '\0');
  // The image's language entry names the moved data entry; the section and the resource
  // directory reach to the end of the file (fields of the builder's 32-bit header).
  std::size_t language = std::string::npos;
  for (std::size_t at = built.resource_offset; at + 4 <= entry; at += 4)
    if (load_le32(bytes.data() + at) == entry_offset) language = at;
  ASSERT_NE(language, std::string::npos);
  store_le32(&bytes[language], kEnd - 4 - built.resource_offset);
  store_le32(&bytes[kEnd - 4], load_le32(bytes.data() + entry));
  const std::uint32_t section = kEnd - built.resource_offset;
  store_le32(&bytes[0xCC], section);   // resource directory size
  store_le32(&bytes[0x140], section);  // virtual size
  store_le32(&bytes[0x148], section);  // raw size
  const std::string program = path("edge.exe"), target = path("out.ico");
  write(program, bytes);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ExtractIconToFile(program.c_str(), target.c_str()));
  EXPECT_TRUE(read(target) == file_type_icon_file(program)) << "the shell's icon for the type";
  EXPECT_EQ(platform().files->write_file(program.c_str(), "updated"), 0);
  EXPECT_TRUE(ui_.boxes().empty());
}

// A module the process has already loaded as a program comes back from the data-file load
// as itself, mapped as an image: its icon is read within that image, the same as from the
// file, and the process's own load is left in place.
TEST_F(WineIcons, ModuleAlreadyLoadedAsAProgramGivesTheSameIconAsItsFile) {
  const std::string module = test::windows_path(VX_FOUR_IMAGES);
  ASSERT_TRUE(ExtractIconToFile(module.c_str(), path("file.ico").c_str()));
  HMODULE loaded = LoadLibraryA(module.c_str());
  ASSERT_NE(loaded, nullptr);
  HMODULE as_data = LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_EQ(as_data, loaded) << "the loaded image itself";
  if (as_data) FreeLibrary(as_data);
  EXPECT_TRUE(ExtractIconToFile(module.c_str(), path("image.ico").c_str()));
  EXPECT_EQ(read(path("image.ico")), read(path("file.ico")));
  EXPECT_EQ(GetModuleHandleA(module.c_str()), loaded);
  FreeLibrary(loaded);
}

TEST_F(WineIcons, ShellLibraryIconIsSavedAsALoadableIcon) {
  IconHandle icon = GetDefaultShellIcon();
  ASSERT_NE(icon, 0u);
  SaveIconAsPicture(icon, path("library.ico").c_str());
  expect_loads_as_icon(path("library.ico"), read(path("library.ico")));
}

TEST_F(WineIcons, ShortcutToAProgramGivesTheProgramsIconUnderTheShortcutsName) {
  ASSERT_EQ(platform().files->create_directory(path("Chess").c_str()), 0);
  const std::string program = path("Chess\\chess.exe");
  write(program, read(test::wine_program("winemine.exe")));
  ASSERT_HRESULT_SUCCEEDED(test::make_link(path("Chess.LNK"), program));

  const std::string target = ResolveShortcut(path("Chess.LNK").c_str());
  EXPECT_EQ(target, program);
  ASSERT_TRUE(ExtractIconToFile(target.c_str(), path("Chess.ico").c_str()));
  ASSERT_TRUE(
      ExtractIconToFile(test::wine_program("winemine.exe").c_str(), path("winemine.ico").c_str()));
  EXPECT_EQ(read(path("Chess.ico")), read(path("winemine.ico")));
}

TEST_F(WineIcons, FilesThatAreNoShortcutsResolveToNothing) {
  write(path("xlnk"), "not a shortcut");
  write(path("damaged.lnk"), std::string("L\0\0\0\x01\x14\x02\0", 8) + "broken");
  EXPECT_EQ(ResolveShortcut(path("xlnk").c_str()), "");
  EXPECT_EQ(ResolveShortcut(path("damaged.lnk").c_str()), "");
  EXPECT_EQ(ResolveShortcut(path("missing.lnk").c_str()), "");
  EXPECT_EQ(ResolveShortcut("C:\\Games\\run.exe"), "C:\\Games\\run.exe");
}

}  // namespace
}  // namespace vx
