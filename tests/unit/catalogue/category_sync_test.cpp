// The synchronisation of a category's icon folders with its program folder, on real folders of
// the test drive: what each click makes, copies and removes, and what it leaves alone.
#include "catalogue/category_sync.h"

#include <gtest/gtest.h>

#include <functional>

#include "doubles/faulty_output_files.h"
#include "platform/errors.h"
#include "platform/path_buffer.h"
#include "platform/registry.h"
#include "unit/catalogue/catalogue_fixture.h"

namespace vx {
namespace {

using test::FileOp;
using Names = std::vector<std::string>;

class CategorySyncTest : public test::CatalogueTest {
 protected:
  void sync(const char* category = "RPG") { SyncCategoryIcons(category, kOwner); }
};

TEST_F(CategorySyncTest, ANewProgramsIconIsMadeOnTheFirstClickAndCopiedOnTheSecond) {
  add_program("Race.exe", 7);
  sync();
  EXPECT_EQ(names(shared()), Names{"Race.ico"});
  EXPECT_EQ(read(in(shared(), "Race.ico")), icon(7));
  EXPECT_TRUE(exists(local())) << "both icon folders are made";
  EXPECT_EQ(names(local()), Names{});
  sync();
  EXPECT_EQ(names(local()), Names{"Race.ico"});
  EXPECT_EQ(read(in(local(), "Race.ico")), icon(7));
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(CategorySyncTest, ARemovedProgramsIconsGoFromBothFoldersOnTheSameClick) {
  add_program("Race.exe", 7);
  add_program("Chess.exe", 8);
  sync();
  sync();
  ASSERT_EQ(names(local()), (Names{"Chess.ico", "Race.ico"}));
  ASSERT_EQ(real().delete_file(in(programs(), "Race.exe").c_str()), 0);
  sync();
  EXPECT_EQ(names(shared()), Names{"Chess.ico"});
  EXPECT_EQ(names(local()), Names{"Chess.ico"});
}

TEST_F(CategorySyncTest, IconsAreNamedAfterTheProgramAndComeFromAShortcutsTarget) {
  // Race.exe and Race.lnk are both extracted into Race.ico, in the listing's order: the
  // shortcut's target's icon stays. Chess.lnk's icon comes from the program it points to.
  const std::string elsewhere = root() + "Games";
  add_program("Race.exe", 7);
  write(in(programs(), "Race.lnk"), "link");
  add_program("rally.exe", 9, elsewhere);
  shell_.links[in(programs(), "Race.lnk")] = in(elsewhere, "rally.exe");
  write(in(programs(), "Chess.lnk"), "link");
  add_program("chess.exe", 11, elsewhere);
  shell_.links[in(programs(), "Chess.lnk")] = in(elsewhere, "chess.exe");
  add_program("My.Game.exe", 12);
  sync();
  EXPECT_EQ(names(shared()), (Names{"Chess.ico", "My.Game.ico", "Race.ico"}));
  EXPECT_EQ(read(in(shared(), "Race.ico")), icon(9));
  EXPECT_EQ(read(in(shared(), "Chess.ico")), icon(11));
  EXPECT_EQ(read(in(shared(), "My.Game.ico")), icon(12));
  // The next clicks keep every icon: each has a program of its base name.
  sync();
  sync();
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
  EXPECT_EQ(names(local()), (Names{"Chess.ico", "My.Game.ico", "Race.ico"}));
}

TEST_F(CategorySyncTest, AnyLetterCaseOfTheProgramExtensionKeepsItsIcon) {
  add_program("Race.Exe", 7);
  add_program("Kart.eXe", 8);
  write(in(programs(), "Tool.LnK"), "link");
  add_program("tool.exe", 9, root() + "Games");
  shell_.links[in(programs(), "Tool.LnK")] = in(root() + "Games", "tool.exe");
  for (int click = 0; click < 3; ++click) sync();
  EXPECT_EQ(names(shared()), (Names{"Kart.ico", "Race.ico", "Tool.ico"}));
  EXPECT_EQ(names(local()), (Names{"Kart.ico", "Race.ico", "Tool.ico"}));
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty()) << "nothing made and removed by turns";
}

TEST_F(CategorySyncTest, ALocalIconIsNeverRefreshed) {
  add_program("Race.exe", 7);
  sync();
  sync();
  write(in(shared(), "Race.ico"), "a newer icon");
  sync();
  EXPECT_EQ(read(in(local(), "Race.ico")), icon(7));
}

TEST_F(CategorySyncTest, AnUpperCaseIcoIsNeverListedSoNeverRemoved) {
  ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(shared()));
  write(in(shared(), "Race.ICO"), "old");
  write(in(shared(), "Gone.ICO"), "old");
  add_program("Race.exe", 7);
  sync();
  sync();
  EXPECT_TRUE(exists(in(shared(), "Gone.ICO"))) << "no program, yet never removed";
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
#ifdef _WIN32
  // Names compare without regard to case: each click extracts over Race.ICO, which keeps its
  // name.
  EXPECT_EQ(names(shared()), (Names{"Gone.ICO", "Race.ICO"}));
  EXPECT_EQ(read(in(shared(), "Race.ICO")), icon(7));
#else
  // The host's names are case-sensitive: the fresh icon is a file of its own.
  EXPECT_EQ(read(in(shared(), "Race.ICO")), "old");
  EXPECT_EQ(read(in(shared(), "Race.ico")), icon(7));
#endif
}

TEST_F(CategorySyncTest, AProgramFolderOnAMissingDriveEmptiesBothIconFolders) {
  add_program("Race.exe", 7);
  add_program("Chess.exe", 8);
  sync();
  sync();
  ASSERT_EQ(names(local()).size(), 2u);
  const char missing = test::missing_drive_letter();
  ASSERT_NE(missing, 0);
  views({{"RPG", "1", std::string(1, missing) + ":\\Games\\RPG"}});
  sync();
  EXPECT_EQ(names(shared()), Names{});
  EXPECT_EQ(names(local()), Names{});
  // Back on its drive: one click for the shared folder, one more for the local one.
  views({{"RPG", "1", programs()}});
  sync();
  EXPECT_EQ(names(shared()), (Names{"Chess.ico", "Race.ico"}));
  EXPECT_EQ(names(local()), Names{});
  sync();
  EXPECT_EQ(names(local()), (Names{"Chess.ico", "Race.ico"}));
}

// A program folder whose listing fails for any reason but "not there" is no empty folder: the
// click removes no icon of the category. One that is not there, or is empty, empties both icon
// folders.
TEST_F(CategorySyncTest, OnlyAProgramFolderThatIsGoneOrEmptyEmptiesTheIconFolders) {
  const std::string pattern = in(programs(), "*.*");
  struct {
    const char* what;
    long error;                // of the program folder's listing; 0: none injected
    std::size_t entries_left;  // what a listing that broke off still gave
    std::function<void()> change;
    bool icons_stay;
  } cases[] = {
      {"access denied", err::kAccessDenied, 0, {}, true},
      {"the network path gone", err::kBadNetPath, 0, {}, true},
      {"the network name deleted", err::kNetNameDeleted, 0, {}, true},
      {"the network name not found", err::kBadNetName, 0, {}, true},
      {"the device not ready", err::kNotReady, 0, {}, true},
      {"a listing broken off after Chess.exe", err::kNetNameDeleted, 3, {}, true},
      {"not found, with the folder there (a drive root without entries)",
       err::kFileNotFound,
       0,
       {},
       false},
      {"the folder not there", 0, 0,
       [&] {
         views({{"RPG", "1", root() + "Games\\Gone"}});
       },
       false},
      {"the folder emptied", 0, 0,
       [&] {
         for (const char* p : {"Chess.exe", "Race.exe"})
           ASSERT_EQ(real().delete_file(in(programs(), p).c_str()), 0);
       },
       false},
  };
  // Each case starts from a category in line, listed again as it should be.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files_.clear_faults();
    views({{"RPG", "1", programs()}});
    add_program("Race.exe", 7);
    add_program("Chess.exe", 8);
    sync();
    sync();
    ASSERT_EQ(names(shared()), (Names{"Chess.ico", "Race.ico"}));
    ASSERT_EQ(names(local()), (Names{"Chess.ico", "Race.ico"}));
    if (c.error) files_.fail(FileOp::kFind, pattern, c.error).keep_entries(c.entries_left);
    if (c.change) c.change();
    files_.clear_calls();
    sync();
    const Names left = c.icons_stay ? Names{"Chess.ico", "Race.ico"} : Names{};
    EXPECT_EQ(names(shared()), left);
    EXPECT_EQ(names(local()), left);
    if (c.icons_stay) {
      EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
    }
  }
}

// An icon folder whose listing fails is no empty folder either: no icon is made over those it
// may hold, no copy made over the local ones, and no local icon removed for want of its shared
// counterpart.
TEST_F(CategorySyncTest, AnIconFolderThatCannotBeListedIsNotTakenForAnEmptyOne) {
  add_program("Race.exe", 7);
  add_program("Chess.exe", 8);
  sync();
  sync();
  ASSERT_EQ(real().delete_file(in(programs(), "Chess.exe").c_str()), 0);
  add_program("Kart.exe", 9);
  const Names both{"Chess.ico", "Race.ico"};

  // The shared folder cannot be listed: nothing made, nothing removed.
  files_.fail(FileOp::kFind, in(shared(), "*.*"), err::kAccessDenied).on_call(1);
  files_.clear_calls();
  sync();
  EXPECT_EQ(names(shared()), both);
  EXPECT_EQ(names(local()), both);
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
  EXPECT_TRUE(files_.paths(FileOp::kCopy).empty());

  // Its listing again after Kart.ico was made and Chess.ico removed breaks off: the local
  // Chess.ico stays until a click lists the shared folder whole.
  files_.clear_faults();
  files_.fail(FileOp::kFind, in(shared(), "*.*"), err::kNetNameDeleted).on_call(2);
  sync();
  EXPECT_EQ(names(shared()), (Names{"Kart.ico", "Race.ico"}));
  EXPECT_EQ(names(local()), both);

  // The local folder cannot be listed: nothing copied into it, nothing removed from it.
  files_.clear_faults();
  files_.fail(FileOp::kFind, in(local(), "*.*"), err::kNotReady).on_call(1);
  files_.clear_calls();
  sync();
  EXPECT_TRUE(files_.paths(FileOp::kCopy).empty());
  EXPECT_EQ(names(local()), both);

  files_.clear_faults();
  sync();
  EXPECT_EQ(names(local()), (Names{"Kart.ico", "Race.ico"}));
}

// The shared folder was there when the click began; when its listing after pass 2 says it is
// not (the network drive dropped in between), that says nothing of which icons are gone: the
// local ones stay until a click lists the shared folder again.
TEST_F(CategorySyncTest, ASharedFolderGoneWhenListedAgainRemovesNoLocalIcon) {
  const struct {
    const char* what;
    long error;
  } cases[] = {
      {"the folder not found", err::kPathNotFound},
      {"the drive not found", err::kInvalidDrive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files_.clear_faults();
    add_program("Race.exe", 7);
    add_program("Chess.exe", 8);
    sync();
    sync();
    ASSERT_EQ(names(local()), (Names{"Chess.ico", "Race.ico"}));
    ASSERT_EQ(real().delete_file(in(programs(), "Chess.exe").c_str()), 0);
    // The first look at the shared folder finds it; the second, with the listing, does not.
    files_.fail(FileOp::kFind, in(shared(), "*.*"), c.error).on_call(2);
    files_.fail(FileOp::kAttributes, shared(), c.error).from_call(2);
    files_.clear_calls();
    sync();
    EXPECT_EQ(names(shared()), Names{"Race.ico"}) << "pass 2 ran on a listed program folder";
    EXPECT_EQ(names(local()), (Names{"Chess.ico", "Race.ico"}));

    files_.clear_faults();
    sync();
    EXPECT_EQ(names(local()), Names{"Race.ico"}) << "the next click removes the local extra";
  }
}

// A copy that breaks off part way leaves no partial icon to pass for a whole one: the local
// copy of pass 3, and the shared icon copied from a program's own icon file.
TEST_F(CategorySyncTest, ACopyThatBrokeOffLeavesNoPartialIconAndTheNextClickMakesIt) {
  add_program("Race.exe", 7);
  sync();
  files_.fail(FileOp::kCopy, in(local(), "Race.ico"), err::kWriteFault).on_call(1).keep_bytes(10);
  sync();
  EXPECT_EQ(names(local()), Names{});
  sync();
  EXPECT_EQ(read(in(local(), "Race.ico")), icon(7));

  // A shortcut to an icon file: the icon file is copied into the shared folder.
  const std::string own_icon = in(root() + "Games", "chess.ico");
  write(own_icon, icon(8));
  write(in(programs(), "Chess.lnk"), "link");
  shell_.links[in(programs(), "Chess.lnk")] = own_icon;
  files_.fail(FileOp::kCopy, in(shared(), "Chess.ico"), err::kBadNetPath).on_call(1).keep_bytes(6);
  sync();
  EXPECT_EQ(names(shared()), Names{"Race.ico"});
  sync();
  EXPECT_EQ(read(in(shared(), "Chess.ico")), icon(8));
  sync();
  EXPECT_EQ(read(in(local(), "Chess.ico")), icon(8));
}

TEST_F(CategorySyncTest, ANestedCategoryGetsNestedIconFoldersWhicheverSeparatorItsNameHas) {
  // The view file stores the levels with '/'; a page may click either spelling. The first
  // click makes the shared icon, the second, spelled the other way, finds the same folders and
  // copies it.
  views({{"Net/RPG", "1", programs()}, {"Web/Arcade", "1", programs()}});
  add_program("Race.exe", 7);
  struct Case {
    const char* first;
    const char* second;
    const char* folder;
  } cases[] = {{"Net/RPG", "Net\\RPG", "Net\\RPG"}, {"Web\\Arcade", "Web/Arcade", "Web\\Arcade"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    sync(c.first);
    EXPECT_EQ(names(shared(c.folder)), Names{"Race.ico"});
    EXPECT_EQ(names(local(c.folder)), Names{});
    sync(c.second);
    EXPECT_EQ(names(shared(c.folder)), Names{"Race.ico"});
    EXPECT_EQ(names(local(c.folder)), Names{"Race.ico"});
  }
  EXPECT_EQ(names(root() + "QelDir\\HalvMenu\\Icon"), (Names{"Net", "Web"}));
  EXPECT_EQ(names(root() + "Menu\\gamemenu\\Icon"), (Names{"Net", "Web"}));
}

TEST_F(CategorySyncTest, TrailingDotsAndBlanksOfANameAreDroppedAsWindowsNamesTheFolder) {
  // Each spelling finds a view bound to the program folder (the lookup drops trailing blanks,
  // not dots) and uses the folders of RPG, as Windows makes and reads them.
  views({{"RPG", "1", programs()},
         {"RPG.", "1", programs()},
         {"RPG. .", "1", programs()},
         {"Net./RPG", "1", programs()}});
  add_program("Race.exe", 7);
  struct Case {
    const char* click;
    const char* folder;
  } cases[] = {{"RPG  ", "RPG"},
               {"RPG.", "RPG"},
               {"RPG. .", "RPG"},
               {"RPG. ", "RPG"},
               {"Net./RPG", "Net\\RPG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.click);
    sync(c.click);
    sync(c.click);
    EXPECT_EQ(names(shared(c.folder)), Names{"Race.ico"});
    EXPECT_EQ(names(local(c.folder)), Names{"Race.ico"});
  }
  EXPECT_EQ(names(root() + "QelDir\\HalvMenu\\Icon"), (Names{"Net", "RPG"}));
  EXPECT_EQ(names(root() + "Menu\\gamemenu\\Icon"), (Names{"Net", "RPG"}));
}

TEST_F(CategorySyncTest, AViewNotBoundToAFolderTouchesNoFolder) {
  add_program("Race.exe", 7);
  const std::string bound = root() + "Games\\RPG";
  views({{"Zero", "0", bound}, {"Text", "abc", bound}, {"None", "", bound}, {"RPG", "1", bound}});
  for (const char* view : {"Zero", "Text", "None", "Sports", ""}) {
    SCOPED_TRACE(view);
    files_.clear_calls();
    sync(view);
    EXPECT_TRUE(files_.paths(FileOp::kFind).empty());
    EXPECT_TRUE(files_.paths(FileOp::kCreateDirectory).empty());
  }
  EXPECT_FALSE(exists(root() + "QelDir\\HalvMenu\\Icon"));
  EXPECT_FALSE(exists(root() + "Menu\\gamemenu\\Icon"));
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(CategorySyncTest, ANameThatWouldLeadOutOfTheIconFoldersTouchesNothing) {
  // Each name is also a view bound to the program folder, so only the refusal keeps its
  // folders from being made and filled.
  const char* refused[] = {
      "..\\..\\..\\Games", "Net\\..\\..\\RPG", "../RPG", ".. \\RPG", "...", "RPG\\.. ", "   ",
      "\\RPG", "/RPG", "C:\\RPG", "X:RPG", "RPG:stream", "Net/. ./RPG",
      // Names Windows rewrites into another category's folder.
      "RPG\\.", ".\\RPG", "Net\\\\RPG", "RPG/", ".", "CON", "CON.", "Net\\com1.txt"};
  std::vector<View> list;
  for (const char* name : refused) {
    std::string slashed = name;
    for (char& c : slashed)
      if (c == '\\') c = '/';
    // As the view is looked up: without trailing blanks.
    slashed.erase(slashed.find_last_not_of(' ') + 1);
    list.push_back({slashed, "1", programs()});
  }
  views(list);
  add_program("Race.exe", 7);
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsCategoryNameAllowed(name));
    files_.clear_calls();
    EXPECT_EQ(SyncCategoryIcons(name, kOwner, SyncHooks()).category_folder, "");
    EXPECT_TRUE(files_.calls().empty());
  }
  EXPECT_EQ(names(root()), (Names{"Games", "Menu", "QelDir"}));
  EXPECT_EQ(names(root() + "Games"), Names{"RPG"});
  EXPECT_EQ(names(root() + "QelDir\\HalvMenu"), Names{"VantoraConfig.xml"});
  EXPECT_EQ(names(root() + "Menu\\gamemenu"), Names{});
}

TEST_F(CategorySyncTest, NamesInsideTheIconFoldersAreAllowedAndNameTheirFolder) {
  // 淺 (9C 5C) ends in a byte equal to a backslash: it is no separator.
  const struct {
    const char* name;
    const char* folder;
  } cases[] = {
      {"RPG", "RPG"},
      {"Net\\RPG", "Net\\RPG"},
      {"Net/RPG", "Net\\RPG"},
      {"淺", "淺"},
      {"淺\\RPG", "淺\\RPG"},
      {"淺/RPG.", "淺\\RPG"},
      {"RPG ", "RPG"},
      {"RPG.", "RPG"},
      {"RPG. .", "RPG"},
      {"Net. /RPG", "Net\\RPG"},
      {"a..b", "a..b"},
      {"..a", "..a"},
      {" RPG", " RPG"},
      {"O'Brien", "O'Brien"},
      {"console", "console"},
      {"COM10", "COM10"},
      {"Net.2\\RPG", "Net.2\\RPG"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(IsCategoryNameAllowed(c.name)) << c.name;
    EXPECT_EQ(CategoryFolderName(c.name), c.folder) << c.name;
    // The click hands the same name to its listing, whether or not the name has a view.
    EXPECT_EQ(SyncCategoryIcons(c.name, kOwner, SyncHooks()).category_folder, c.folder) << c.name;
  }
}

TEST_F(CategorySyncTest, IconFoldersAndIconsPastThePathBufferAreLeftAlone) {
  // Each name is a view bound to the program folder whose shared icon folder takes exactly
  // 260 bytes, or more, one byte too many for a path buffer. "\xD3\xCE" is a double-byte
  // character: the runs are cut by the limit in the middle of one. Left to the file calls, such
  // paths are refused, or cut short to another category's folder (two of these names would
  // share one).
  const std::size_t room = kPathBufferSize - shared("").size();
  ASSERT_GT(room, 20u) << "the test drive's root is too long for this test";
  auto run = [](std::size_t bytes, const char* unit) {
    std::string out;
    while (out.size() < bytes) out += unit;
    return out;
  };
  const std::string too_long[] = {std::string(room, 'a'), run(room, "\xD3\xCE"),
                                  "a" + run(room, "\xD3\xCE"), std::string(room + 40, 'b')};
  std::vector<View> list = {{"RPG", "1", programs()}};
  for (const std::string& name : too_long) list.push_back({name, "1", programs()});
  views(list);
  add_program("Race.exe", 7);
  for (const std::string& name : too_long) {
    SCOPED_TRACE(name.size());
    files_.clear_calls();
    sync(name.c_str());
    EXPECT_TRUE(files_.paths(FileOp::kFind).empty());
    EXPECT_TRUE(files_.paths(FileOp::kCreateDirectory).empty());
  }
  EXPECT_FALSE(exists(root() + "QelDir\\HalvMenu\\Icon"));
  EXPECT_FALSE(exists(root() + "Menu\\gamemenu\\Icon"));

  // A program whose icon's path would take 260 bytes gets no icon; the others do, and no file
  // call is given a path past the buffer.
  const std::string base(kPathBufferSize - shared().size() - 5, 'r');
  ASSERT_EQ(in(shared(), base + ".ico").size(), kPathBufferSize);
  add_program(base + ".exe", 8);
  files_.clear_calls();
  sync();
  sync();
  EXPECT_EQ(names(shared()), Names{"Race.ico"});
  EXPECT_EQ(names(local()), Names{"Race.ico"});
  for (const auto& call : files_.calls()) {
    EXPECT_LT(call.path.size(), kPathBufferSize) << call.path;
    EXPECT_LT(call.to.size(), kPathBufferSize) << call.to;
  }
}

// The registry of the test, with the nth read of the network drive's letter failing.
class DriveLetterLost final : public RegistryPort {
 public:
  DriveLetterLost(RegistryPort* real, int nth) : real_(real), nth_(nth) {}
  long open_machine_key(const char* path, RegAccess access, RegKeyHandle* key) override {
    return real_->open_machine_key(path, access, key);
  }
  long query_value(RegKeyHandle key, const char* name, void* data, std::uint32_t* size) override {
    if (std::string(name) == "RegDrive" && ++reads_ == nth_) return err::kFileNotFound;
    return real_->query_value(key, name, data, size);
  }
  void close_key(RegKeyHandle key) override { real_->close_key(key); }

 private:
  RegistryPort* real_;
  int nth_;
  int reads_ = 0;
};

TEST_F(CategorySyncTest, ANetworkDriveLostAfterTheViewWasReadShowsTheMessageAndStops) {
  add_program("Race.exe", 7);
  DriveLetterLost registry(&registry_, 2);  // the view's lookup reads it first
  Platform p = platform();
  p.registry = &registry;
  ScopedPlatform scope(p);
  files_.clear_calls();
  sync();
  const auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, kOwner);
  EXPECT_EQ(boxes[0].text, "网络盘符不存在！请检查网络盘是否启用！");
  EXPECT_EQ(boxes[0].caption, "HalvWEB游戏菜单");
  EXPECT_EQ(boxes[0].style, mb::kIconInformation);
  EXPECT_TRUE(files_.paths(FileOp::kFind).empty());
  EXPECT_TRUE(files_.paths(FileOp::kCreateDirectory).empty());
}

TEST_F(CategorySyncTest, AnIconFolderThatCannotBeMadeStopsTheClickBeforeAnyChange) {
  add_program("Race.exe", 7);
  ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(shared()));
  write(in(shared(), "Gone.ico"), "orphan");
  modules_.set_own_module_path(std::string(1, test::missing_drive_letter()) +
                               ":\\Menu\\gamemenu\\VantoraOcx.ocx");
  sync();
  EXPECT_EQ(names(shared()), Names{"Gone.ico"});
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
  EXPECT_TRUE(files_.paths(FileOp::kCopy).empty());
}

// A click whose copies or deletions fail part of the way leaves the rest to the next click.
TEST_F(CategorySyncTest, AFailedCopyOrDeletionIsFinishedByTheNextClick) {
  for (const char* p : {"A.exe", "B.exe", "C.exe"}) add_program(p, 7);
  sync();
  files_.fail(FileOp::kCopy, in(shared(), "B.ico"), err::kAccessDenied).on_call(1);
  sync();
  EXPECT_EQ(names(local()), (Names{"A.ico", "C.ico"}));
  sync();
  EXPECT_EQ(names(local()), (Names{"A.ico", "B.ico", "C.ico"}));

  for (const char* p : {"A.exe", "B.exe", "C.exe"})
    ASSERT_EQ(real().delete_file(in(programs(), p).c_str()), 0);
  // The shared B.ico cannot be removed on this click, so its local copy stays with it.
  files_.fail(FileOp::kDelete, in(shared(), "B.ico"), err::kSharingViolation).on_call(1);
  sync();
  EXPECT_EQ(names(shared()), Names{"B.ico"});
  EXPECT_EQ(names(local()), Names{"B.ico"});
  // A local icon that cannot be removed goes on the next click.
  files_.fail(FileOp::kDelete, in(local(), "B.ico"), err::kSharingViolation).on_call(1);
  sync();
  EXPECT_EQ(names(shared()), Names{});
  EXPECT_EQ(names(local()), Names{"B.ico"});
  sync();
  EXPECT_EQ(names(local()), Names{});
}

// A full disk breaks an icon's write off: no file is left to pass for the icon, and the next
// click makes it.
TEST_F(CategorySyncTest, AnIconWhoseWriteBrokeOffIsMadeByTheNextClick) {
  add_program("Race.exe", 7);
  {
    test::FaultyOutputFiles output;
    output.short_write = 5;  // the image, after the three header fields and the entry
    Platform p = platform();
    p.output_files = &output;
    ScopedPlatform scope(p);
    sync();
    EXPECT_EQ(output.writes, 5);
  }
  EXPECT_EQ(names(shared()), Names{});
  sync();
  sync();
  EXPECT_EQ(read(in(shared(), "Race.ico")), icon(7));
  EXPECT_EQ(read(in(local(), "Race.ico")), icon(7));
}

// An empty icon file, left by an earlier failure, counts as missing: in the shared folder it
// is made again and not copied on; in the local folder it is replaced by the shared icon.
TEST_F(CategorySyncTest, AnEmptyIconFileIsMadeAgainOrReplacedAndNeverSpread) {
  add_program("Race.exe", 7);
  add_program("Chess.exe", 8);
  ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(shared()));
  ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(local()));
  write(in(shared(), "Race.ico"), "");
  write(in(shared(), "Chess.ico"), icon(8));
  write(in(local(), "Chess.ico"), "");
  sync();
  EXPECT_EQ(read(in(shared(), "Race.ico")), icon(7));
  EXPECT_EQ(read(in(local(), "Chess.ico")), icon(8));
  EXPECT_EQ(names(local()), Names{"Chess.ico"}) << "the empty shared icon is not copied";
  sync();
  EXPECT_EQ(read(in(local(), "Race.ico")), icon(7));
}

TEST_F(CategorySyncTest, AnUpToDateCategoryIsListedAndLeftAsItIs) {
  for (const char* p : {"A.exe", "B.EXE", "C.exe"}) add_program(p, 7);
  sync();
  sync();
  files_.clear_calls();
  sync();
  // Three listings, and no copy, deletion or further listing.
  EXPECT_EQ(files_.paths(FileOp::kFind),
            (Names{in(programs(), "*.*"), in(shared(), "*.*"), in(local(), "*.*")}));
  EXPECT_TRUE(files_.paths(FileOp::kCopy).empty());
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
  EXPECT_TRUE(files_.paths(FileOp::kWrite).empty());
}

}  // namespace
}  // namespace vx
