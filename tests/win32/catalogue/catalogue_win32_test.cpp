// A category on Wine's real shell: shortcuts made by the shell link object, Wine's own programs
// as the category's games, GBK names on disk, and the top-pane lists of both pages.
#include <windows.h>
// windows.h first: the shell headers build on it.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "catalogue/category_sync.h"
#include "platform/win32/com/com_owners.h"
#include "unit/catalogue/catalogue_fixture.h"
#include "unit/catalogue/wine_programs.h"
#include "win32/support/wine_support.h"

namespace vx {
namespace {

using win32::ComPtr;

class WineCatalogue : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    start_managers(0);
  }
  std::string wine_file(const std::string& name) { return read(test::wine_program(name)); }
  // The icon file of a Wine program, extracted on its own.
  std::string icon_of(const std::string& program) {
    const std::string target = scratch_.path() + "expected.ico";
    EXPECT_TRUE(ExtractIconToFile(test::wine_program(program).c_str(), target.c_str()));
    return read(target);
  }
  std::string click(bool server_page, const char* category) {
    return server_page ? ctrl().KVSIO_TopPaneClick(category) : ctrl().KVCIO_TopPaneClick(category);
  }

 private:
  Platform with_real_shell() {
    Platform p = platform();
    p.shell = native_platform().shell;
    return p;
  }
  ScopedPlatform real_shell_{with_real_shell()};
};

TEST_F(WineCatalogue, ProgramsAndShortcutsWithGbkNamesGetTheirProgramsIcons) {
  write(in(programs(), "扫雷.exe"), wine_file("winemine.exe"));
  write(in(programs(), "淺.EXE"), wine_file("winefile.exe"));
  ASSERT_HRESULT_SUCCEEDED(
      test::make_link(in(programs(), "记事本.lnk"), test::wine_program("notepad.exe")));
  // A program beside its own shortcut: the shortcut comes later in the folder and wins.
  write(in(programs(), "Mine.exe"), wine_file("winemine.exe"));
  ASSERT_HRESULT_SUCCEEDED(
      test::make_link(in(programs(), "Mine.lnk"), test::wine_program("notepad.exe")));

  // Wine gives the names in the order of their UTF-16 text (扫 U+626B, 淺 U+6DFA, 记 U+8BB0),
  // not of their GBK bytes.
  EXPECT_EQ(click(true, "RPG"), "Mine*扫雷*淺*记事本*");
  EXPECT_EQ(read(in(shared(), "扫雷.ico")), icon_of("winemine.exe"));
  EXPECT_EQ(read(in(shared(), "淺.ico")), icon_of("winefile.exe"));
  EXPECT_EQ(read(in(shared(), "记事本.ico")), icon_of("notepad.exe"));
  EXPECT_EQ(read(in(shared(), "Mine.ico")), icon_of("notepad.exe"));
  // The server's click made the shared icons: the client's first click copies them.
  EXPECT_EQ(click(false, "RPG"), "Mine*扫雷*淺*记事本*");
  EXPECT_EQ(read(in(local(), "记事本.ico")), icon_of("notepad.exe"));
  EXPECT_TRUE(ui_.boxes().empty());

  // The shortcut gone, its program stays and keeps the icon; the other shortcut's icon goes.
  ASSERT_EQ(real().delete_file(in(programs(), "Mine.lnk").c_str()), 0);
  ASSERT_EQ(real().delete_file(in(programs(), "记事本.lnk").c_str()), 0);
  EXPECT_EQ(click(false, "RPG"), "Mine*扫雷*淺*");
  EXPECT_EQ(names(shared()), (std::vector<std::string>{"Mine.ico", "扫雷.ico", "淺.ico"}));
}

TEST_F(WineCatalogue, ANestedCategoryStoredWithASlashGetsItsIconsAtTheFirstClick) {
  // The view file stores the levels with '/', and a page built from it clicks that name. Its
  // icons are in the folders of every spelling Windows reads the same: either separator,
  // trailing dots and blanks.
  views({{"网络游戏/RPG", "1", programs()}, {"休闲游戏.", "1", programs()}});
  write(in(programs(), "扫雷.exe"), wine_file("winemine.exe"));
  EXPECT_EQ(click(true, "网络游戏/RPG"), "扫雷*");
  EXPECT_EQ(read(in(shared("网络游戏\\RPG"), "扫雷.ico")), icon_of("winemine.exe"));
  for (const char* spelling :
       {"网络游戏/RPG", "网络游戏\\RPG", "网络游戏/RPG.", "网络游戏 /RPG. ."}) {
    EXPECT_EQ(click(false, spelling), "扫雷*") << spelling;
  }
  EXPECT_EQ(read(in(local("网络游戏\\RPG"), "扫雷.ico")), icon_of("winemine.exe"));
  EXPECT_EQ(click(true, "休闲游戏."), "扫雷*");
  EXPECT_EQ(click(false, "休闲游戏."), "扫雷*");
  EXPECT_EQ(names(root() + "QelDir\\HalvMenu\\Icon"),
            (std::vector<std::string>{"休闲游戏", "网络游戏"}));
  EXPECT_EQ(names(shared("网络游戏")), std::vector<std::string>{"RPG"});
  EXPECT_EQ(names(local("网络游戏")), std::vector<std::string>{"RPG"});
  EXPECT_TRUE(ui_.boxes().empty());
}

// A program named after a device (a file server may hold one) has its icon written to the
// device, which keeps nothing: a watched synchronisation names it.
TEST_F(WineCatalogue, AWatchedSyncNamesAProgramNamedAfterADevice) {
  write(in(programs(), "Mine.exe"), wine_file("winemine.exe"));
  // Only a path in its long form makes such a file.
  write("\\\\?\\" + in(programs(), "nul.exe"), wine_file("winemine.exe"));
  SyncHooks hooks;
  hooks.check_icons = true;
  const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_EQ(done.failed_programs, std::vector<std::string>{in(programs(), "nul.exe")});
  EXPECT_EQ(done.made, 1u);
  EXPECT_EQ(names(shared()), std::vector<std::string>{"Mine.ico"});
}

}  // namespace
}  // namespace vx
