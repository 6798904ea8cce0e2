// The plan of a category's synchronisation against what the click then does, and the hooks of a
// watched synchronisation: progress, stopping between programs, and the programs whose icon
// could not be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>

#include "catalogue/category_sync.h"
#include "config/view_info.h"
#include "doubles/faulty_output_files.h"
#include "platform/errors.h"
#include "unit/catalogue/catalogue_fixture.h"

namespace vx {
namespace {

using test::FileOp;
using Names = std::vector<std::string>;

// Puts a counting output port on top of the doubles of CatalogueTest, so that a test can tell how
// many icons a synchronisation wrote and can make a chosen write fail.
class CategorySyncPlanTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    test::CatalogueTest::SetUp();
    // Copies the platform in force, which already has the base's doubles, and changes one port of
    // it: the fake shell and modules stay in use.
    Platform p = platform();
    p.output_files = &output_;
    counted_ = std::make_unique<ScopedPlatform>(p);
  }
  void TearDown() override {
    // The scope opened last ends first, before the base tears down and while the output_ it points
    // to is still alive.
    counted_.reset();
    test::CatalogueTest::TearDown();
  }

  // Makes both icon folders ahead of the synchronisation, so that a test can put icons in them
  // beforehand.
  void folders() {
    ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(shared()));
    ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(local()));
  }
  // Counts the recorded calls of one kind whose path lies below the folder. The added backslash
  // keeps the folder C1 from also matching a path in C10.
  std::size_t calls_under(FileOp op, const std::string& folder) {
    std::size_t n = 0;
    for (const std::string& path : files_.paths(op))
      if (path.rfind(folder + "\\", 0) == 0) ++n;
    return n;
  }

  // Every icon file written goes through the output files, once each.
  test::FaultyOutputFiles output_;
  // Held by pointer because it can be built only once the base's SetUp has run.
  std::unique_ptr<ScopedPlatform> counted_;
};

// Each case lays out its folders, plans, checks that planning changed nothing, then clicks and
// compares the plan with the calls the click really made.
TEST_F(CategorySyncPlanTest, ThePlansCountsAreWhatTheClickThenDoes) {
  // One category per case, each with a program folder of its own.
  struct Case {
    const char* what;
    std::function<void(const std::string& programs, const std::string& shared,
                       const std::string& local)>
        setup;
    // The four numbers closing each case, in this order: icons written, shared icons deleted,
    // files copied, local icons deleted.
    std::size_t make, remove, copy, remove_local;
    // False leaves the program folder unmade, though the view still names it.
    bool program_folder = true;
    ProgramFolderState state = ProgramFolderState::kListed;
  };
  // These bytes are no real icon; the cases only need a file that is not empty.
  const std::string full = "full icon";
  const Case cases[] = {
      {"empty icon folders",
       [&](const std::string& p, const std::string&, const std::string&) {
         // Three icons are made and none is copied: copying goes by the shared folder as listed
         // before pass 1, so new icons wait for the next click. C.EXE counts like the others.
         add_program("A.exe", 1, p);
         add_program("B.exe", 2, p);
         add_program("C.EXE", 3, p);
       },
       3, 0, 0, 0},
      {"some icons present, some local copies missing",
       [&](const std::string& p, const std::string& s, const std::string& l) {
         // C.ico is the one to make. Of A.ico and B.ico, already shared, only B.ico lacks a local
         // copy, which gives one copy; C.ico is copied by a later click.
         for (const char* name : {"A.exe", "B.exe", "C.exe"}) add_program(name, 1, p);
         write(in(s, "A.ico"), full);
         write(in(s, "B.ico"), full);
         write(in(l, "A.ico"), full);
       },
       1, 0, 1, 0},
      {"stale shared icons with their local copies, and a stray local icon",
       [&](const std::string& p, const std::string& s, const std::string& l) {
         // Gone.ico and Old.ico have no program, so two shared icons go. Old.ico is not copied
         // first, which leaves A.ico as the one copy. The local folder loses Gone.ico and
         // Stray.ico.
         add_program("A.exe", 1, p);
         write(in(s, "A.ico"), full);
         write(in(s, "Gone.ico"), full);
         write(in(s, "Old.ico"), full);
         write(in(l, "Gone.ico"), full);
         write(in(l, "Stray.ico"), full);
       },
       0, 2, 1, 2},
      {"0-byte icons: made again in the shared folder, replaced in the local one",
       [&](const std::string& p, const std::string& s, const std::string& l) {
         // Race.ico is empty in the shared folder and is made again, while its full local copy
         // stays. Chess.ico is empty in the local folder and is copied over. That gives one of
         // each.
         add_program("Race.exe", 1, p);
         add_program("Chess.exe", 2, p);
         write(in(s, "Race.ico"), "");
         write(in(s, "Chess.ico"), full);
         write(in(l, "Chess.ico"), "");
         write(in(l, "Race.ico"), full);
       },
       1, 0, 1, 0},
      {"a program and a shortcut of one base name, each extracted",
       [&](const std::string& p, const std::string&, const std::string&) {
         // Both programs write Race.ico, so the count is 2 although one file results: the plan
         // counts extractions, not files. The shortcut's target lies outside the program folder
         // and adds nothing itself.
         add_program("Race.exe", 1, p);
         write(in(p, "Race.lnk"), "link");
         add_program("rally.exe", 2, root() + "Games");
         shell_.links[in(p, "Race.lnk")] = in(root() + "Games", "rally.exe");
       },
       2, 0, 0, 0},
      {"the program folder gone: every icon of both folders",
       [&](const std::string&, const std::string& s, const std::string& l) {
         // Without programs no icon has an owner: one goes from the shared folder and two from the
         // local one.
         write(in(s, "A.ico"), full);
         write(in(l, "A.ico"), full);
         write(in(l, "B.ico"), full);
       },
       0, 1, 0, 2, false, ProgramFolderState::kMissing},
      {"a local icon of a program whose shared icon pass 1 makes stays",
       [&](const std::string& p, const std::string&, const std::string& l) {
         // Local icons are judged by the shared folder as it stands after passes 1 and 2. By then
         // A.ico is there, so the local one is no stray, even though the first listing did not
         // have it.
         add_program("A.exe", 1, p);
         write(in(l, "A.ico"), full);
       },
       1, 0, 0, 0},
      {"the program folder cannot be listed: copies, and nothing removed",
       [&](const std::string& p, const std::string& s, const std::string& l) {
         // A.ico and Gone.ico are both copied, which gives 2, and Stray.ico stays. The fault is
         // bound to no call number, so the plan and the click both meet it.
         add_program("A.exe", 1, p);
         write(in(s, "A.ico"), full);
         write(in(s, "Gone.ico"), full);
         write(in(l, "Stray.ico"), full);
         files_.fail(FileOp::kFind, in(p, "*.*"), err::kAccessDenied);
       },
       0, 0, 2, 0, true, ProgramFolderState::kUnreadable},
  };
  std::vector<View> list;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const std::string category = "C" + std::to_string(k);
    list.push_back({category, "1", root() + "Games\\" + category});
  }
  // Replaces the view file of SetUp with one view for each case, C0 onwards, so that no case sees
  // the icons of another.
  views(list);
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    const std::string category = "C" + std::to_string(k);
    const std::string program_folder = root() + "Games\\" + category;
    if (c.program_folder) {
      ASSERT_EQ(real().create_directory(program_folder.c_str()), 0);
    }
    ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(shared(category)));
    ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(local(category)));
    c.setup(program_folder, shared(category), local(category));
    // The counter runs on through all the cases, so each one measures from its own start.
    const int closes = output_.closes;
    // Forgets the folders made while setting up, or the check below for created folders would
    // blame the plan for them.
    files_.clear_calls();
    const SyncPlan plan = PlanCategorySync(category.c_str(), kOwner);
    EXPECT_TRUE(plan.runnable);
    EXPECT_EQ(plan.folder_state, c.state);
    EXPECT_EQ(output_.closes, closes) << "the plan wrote an icon";
    EXPECT_TRUE(files_.paths(FileOp::kCopy).empty());
    EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
    EXPECT_TRUE(files_.paths(FileOp::kCreateDirectory).empty());

    // From here the recorded calls are those of the click alone.
    files_.clear_calls();
    SyncCategoryIcons(category.c_str(), kOwner);
    // An output file is closed once for each icon made, so the difference in closes is the number
    // of extractions.
    EXPECT_EQ(plan.to_make, static_cast<std::size_t>(output_.closes - closes));
    EXPECT_EQ(plan.to_remove, calls_under(FileOp::kDelete, shared(category)));
    EXPECT_EQ(plan.to_copy, files_.paths(FileOp::kCopy).size());
    EXPECT_EQ(plan.to_remove_local, calls_under(FileOp::kDelete, local(category)));
    // The checks above would also pass if the plan and the click were wrong in the same way; these
    // fixed numbers rule that out.
    EXPECT_EQ(std::make_tuple(plan.to_make, plan.to_remove, plan.to_copy, plan.to_remove_local),
              std::make_tuple(c.make, c.remove, c.copy, c.remove_local));
  }
}

// The administrator's program plans and synchronises every view of a long view file with the
// views read once: the file is read once for the whole run, and each category is looked up as
// the click looks it up.
TEST_F(CategorySyncPlanTest, ViewsReadOnceServeEveryPlanAndSynchronisation) {
  constexpr int kViews = 40;  // more than the click keeps
  std::vector<View> list;
  for (int k = 0; k < kViews; ++k) {
    const std::string category = "C" + std::to_string(k);
    // Every fourth view, C3, C7 and so on, is not bound: 10 of the 40. A lookup that took a
    // neighbouring view would show at once.
    list.push_back({category, k % 4 == 3 ? "0" : "1", root() + "Games/" + category});
    ASSERT_EQ(real().create_directory((root() + "Games\\" + category).c_str()), 0);
    add_program("P.exe", 1, root() + "Games\\" + category);
  }
  views(list);
  const std::string file = root() + "QelDir\\HalvMenu\\VantoraConfig.xml";
  // Cleared before the table is read, so that this one read is part of the count at the end.
  files_.clear_calls();
  ViewTable table;
  ASSERT_TRUE(table.ReadFile(file));
  SyncHooks hooks;
  // The hooks hold a pointer to the table, which therefore has to outlive each synchronisation
  // that uses them.
  hooks.views = &table;
  for (int k = 0; k < kViews; ++k) {
    const std::string category = "C" + std::to_string(k);
    SCOPED_TRACE(category);
    const bool bound = k % 4 != 3;
    // The plan comes before the synchronisation: afterwards P.ico exists and there would be
    // nothing left to make.
    const SyncPlan plan = PlanCategorySync(category.c_str(), kOwner, &table);
    EXPECT_EQ(plan.runnable, bound);
    EXPECT_EQ(plan.to_make, bound ? 1u : 0u);
    EXPECT_EQ(SyncCategoryIcons(category.c_str(), kOwner, hooks).made, bound ? 1u : 0u);
    EXPECT_EQ(names(shared(category)), bound ? Names{"P.ico"} : Names{});
  }
  std::size_t reads = 0;
  // Adds 1 for each read of the view file. ReadFile accounts for the expected one, so the 40 plans
  // and 40 synchronisations must add none.
  for (const std::string& path : files_.paths(FileOp::kRead)) reads += path == file;
  EXPECT_EQ(reads, 1u);
}

// The view comes from SetUp, which writes its path with slashes. B.lnk counts as a program without
// having a link target, while readme.txt does not count, hence 2 of the 3 files.
TEST_F(CategorySyncPlanTest, APlanOnAFreshCafeMakesNoFolderAndNamesTheProgramFolder) {
  add_program("A.exe", 1);
  add_program("B.lnk", 2);
  write(in(programs(), "readme.txt"), "not a program");
  const SyncPlan plan = PlanCategorySync("RPG", kOwner);
  EXPECT_TRUE(plan.runnable);
  EXPECT_EQ(plan.folder, programs()) << "slashes of the view file become backslashes";
  EXPECT_EQ(plan.programs, 2u);
  EXPECT_EQ(plan.to_make, 2u);
  EXPECT_FALSE(exists(root() + "QelDir\\HalvMenu\\Icon"));
  EXPECT_FALSE(exists(root() + "Menu\\gamemenu\\Icon"));
}

// The names fail for different reasons: Zero is not bound, Sports and the empty name have no view,
// ".." is bound but would lead out of the icon folders, and the last begins with a separator. A
// null name is refused too, and no message box appears.
TEST_F(CategorySyncPlanTest, ACategoryTheClickLeavesAloneIsNotRunnable) {
  add_program("A.exe", 1);
  views({{"Zero", "0", programs()}, {"RPG", "1", programs()}, {"..", "1", programs()}});
  for (const char* name : {"Zero", "Sports", "", "..", "\\RPG"}) {
    SCOPED_TRACE(name);
    const SyncPlan plan = PlanCategorySync(name, kOwner);
    EXPECT_FALSE(plan.runnable);
    EXPECT_EQ(plan.to_make, 0u);
  }
  EXPECT_FALSE(PlanCategorySync(nullptr, kOwner).runnable);
  EXPECT_TRUE(ui_.boxes().empty());
}

// A.ico is already there, so the total is 2 for B and C, and progress reports 1 of 2, then 2 of 2.
// Gone.ico and Stray.ico give passes 2 and 4 one removal each.
TEST_F(CategorySyncPlanTest, ProgressCountsTheIconsToMakeAndTheOutcomeCountsEachPass) {
  for (const char* p : {"A.exe", "B.exe", "C.exe"}) add_program(p, 1);
  folders();
  write(in(shared(), "A.ico"), icon(1));
  write(in(shared(), "Gone.ico"), "old");
  write(in(local(), "Stray.ico"), "old");
  std::vector<std::pair<std::size_t, std::size_t>> seen;
  SyncHooks hooks;
  hooks.progress = [&](const SyncProgress& p) { seen.emplace_back(p.done, p.total); };
  hooks.check_icons = true;
  const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_TRUE(done.ran);
  EXPECT_FALSE(done.cancelled);
  EXPECT_EQ(seen, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(done.programs, 3u);
  EXPECT_EQ(done.made, 2u);
  EXPECT_EQ(done.removed, 1u);
  EXPECT_EQ(done.copied, 1u) << "A.ico, of the first listing";
  EXPECT_EQ(done.removed_local, 1u);
  EXPECT_TRUE(done.failed_programs.empty());
  EXPECT_TRUE(done.failed_files.empty());
  EXPECT_EQ(names(shared()), (Names{"A.ico", "B.ico", "C.ico"}));
  // B.ico and C.ico were made after the first listing, so they are not here yet.
  EXPECT_EQ(names(local()), Names{"A.ico"});
}

// Stops a synchronisation of four programs after two icons, then runs it again without a stop.
TEST_F(CategorySyncPlanTest, AStoppedSyncLeavesOnlyWholeIconsAndTheNextOneCompletesIt) {
  for (const char* p : {"A.exe", "B.exe", "C.exe", "D.exe"}) add_program(p, 5);
  folders();
  write(in(local(), "Stray.ico"), "old");
  std::size_t made = 0;
  SyncHooks hooks;
  hooks.progress = [&](const SyncProgress& p) { made = p.done; };
  // Becomes true with the second progress report, so the stop falls after B.ico is whole and
  // before C.exe is begun.
  hooks.cancelled = [&] { return made == 2; };
  const SyncOutcome stopped = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(stopped.made, 2u);
  EXPECT_EQ(names(shared()), (Names{"A.ico", "B.ico"}));
  for (const std::string& name : names(shared())) EXPECT_EQ(read(in(shared(), name)), icon(5));
  EXPECT_EQ(names(local()), Names{"Stray.ico"}) << "the later passes did not run";

  // The two icons already made are not planned again: 4 programs less 2 icons leaves 2.
  const SyncPlan rest = PlanCategorySync("RPG", kOwner);
  EXPECT_EQ(rest.to_make, 2u);
  // Hooks left empty are accepted: this run has no progress to report to and nothing that stops
  // it.
  const SyncOutcome next = SyncCategoryIcons("RPG", kOwner, SyncHooks());
  EXPECT_FALSE(next.cancelled);
  EXPECT_EQ(next.made, 2u);
  EXPECT_EQ(names(shared()), (Names{"A.ico", "B.ico", "C.ico", "D.ico"}));
  // A.ico and B.ico were shared when this run began and are copied; C.ico and D.ico wait for
  // another run. Stray.ico goes now that the last pass runs.
  EXPECT_EQ(names(local()), (Names{"A.ico", "B.ico"}));
}

TEST_F(CategorySyncPlanTest, ProgramsWhoseIconCouldNotBeMadeAreNamedAndAShellIconIsNoFailure) {
  add_program("A.exe", 1);
  add_program("B.exe", 2);
  write(in(programs(), "C.exe"), "no module: the shell's icon for its type");
  // The count covers each write through output_, so calling icon() before this point would move
  // the failure to another icon.
  output_.fail_write = 6;  // the first write of B.ico: 5 writes make A.ico
  SyncHooks hooks;
  hooks.check_icons = true;
  const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_EQ(done.failed_programs, Names{in(programs(), "B.exe")});
  // A.ico comes from its module and C.ico from the shell; B.ico is the one missing.
  EXPECT_EQ(done.made, 2u);
  EXPECT_EQ(names(shared()), (Names{"A.ico", "C.ico"})) << "no partial B.ico";
  // An icon written whole is not looked up again; one whose write broke off is.
  const Names finds = files_.paths(FileOp::kFind);
  // Counts searches for the icon's exact path; the listing of the folder, which ends in *.*, is
  // not among them.
  auto lookups = [&](const char* icon) {
    return std::count(finds.begin(), finds.end(), in(shared(), icon));
  };
  EXPECT_EQ(lookups("A.ico"), 0);
  EXPECT_EQ(lookups("C.ico"), 0);
  EXPECT_EQ(lookups("B.ico"), 1);

  // A shell icon whose pixels cannot be read writes nothing: that program failed.
  shell_.readable = false;
  output_.fail_write = 0;
  // With C.ico deleted and B.ico never finished, the second run tries just these two: B.ico now
  // succeeds and C.ico fails.
  ASSERT_EQ(real().delete_file(in(shared(), "C.ico").c_str()), 0);
  const SyncOutcome again = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_EQ(again.failed_programs, Names{in(programs(), "C.exe")});
  EXPECT_EQ(again.made, 1u) << "B.ico";
}

// A shortcut to an icon file gets a copy of it: an empty one makes no icon. A folder of the
// icon's name takes its place: no icon can be made there.
TEST_F(CategorySyncPlanTest, AnEmptyIconFileOrAFolderInTheIconsPlaceIsAFailedProgram) {
  // Four programs, two of which succeed: A.exe by extraction and I.lnk by copying full.ico. E.lnk
  // leads to the empty file, and F.exe finds a folder where its icon should go.
  add_program("A.exe", 1);
  add_program("F.exe", 2);
  write(in(root() + "Games", "full.ico"), icon(3));
  write(in(root() + "Games", "empty.ico"), "");
  for (const char* link : {"I.lnk", "E.lnk"}) write(in(programs(), link), "link");
  shell_.links[in(programs(), "I.lnk")] = in(root() + "Games", "full.ico");
  shell_.links[in(programs(), "E.lnk")] = in(root() + "Games", "empty.ico");
  folders();
  // The folder must not pass for an existing icon, or F.exe would be skipped and not reported.
  ASSERT_EQ(real().create_directory(in(shared(), "F.ico").c_str()), 0);
  SyncHooks hooks;
  hooks.check_icons = true;
  const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, hooks);
  Names failed = done.failed_programs;
  // Sorted because the order in which failures are reported is not what this test checks.
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (Names{in(programs(), "E.lnk"), in(programs(), "F.exe")}));
  EXPECT_EQ(done.made, 2u);
  EXPECT_EQ(read(in(shared(), "I.ico")), icon(3));
  EXPECT_EQ(read(in(shared(), "A.ico")), icon(1));
}

// One copy and one deletion are refused once. Gone.ico is reported first, since removal from the
// shared folder comes before copying.
TEST_F(CategorySyncPlanTest, FilesThatCouldNotBeCopiedOrRemovedAreNamed) {
  add_program("A.exe", 1);
  folders();
  write(in(shared(), "A.ico"), icon(1));
  write(in(shared(), "Gone.ico"), "old");
  // The fault is tied to the source of the copy, while the outcome names the file that was to be
  // written, in the local folder.
  files_.fail(FileOp::kCopy, in(shared(), "A.ico"), err::kAccessDenied).on_call(1);
  files_.fail(FileOp::kDelete, in(shared(), "Gone.ico"), err::kSharingViolation).on_call(1);
  const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, SyncHooks());
  EXPECT_EQ(done.failed_files, (Names{in(shared(), "Gone.ico"), in(local(), "A.ico")}));
  EXPECT_EQ(done.copied, 1u) << "Gone.ico, still shared, is copied";
  EXPECT_EQ(done.removed, 0u);
}

// A run that nobody watches keeps every icon of a category whose program folder is missing,
// and tells how the folder was found; the click would empty both icon folders.
TEST_F(CategorySyncPlanTest, AnUnattendedSyncKeepsTheIconsOfAProgramFolderThatIsGone) {
  add_program("A.exe", 1);
  folders();
  SyncHooks hooks;
  hooks.keep_icons_of_missing_folder = true;
  // Two cases give an error of their own and two rely on what the file system says of a path that
  // is not there.
  struct {
    const char* what;
    std::string folder;
    long error;  // injected into its listing; 0: none
    ProgramFolderState state;
  } cases[] = {
      {"not there", root() + "Games\\Gone", 0, ProgramFolderState::kMissing},
      // Asked for its attributes the folder is found, the name of its listing is not.
      {"the listing's path not there", programs(), err::kPathNotFound,
       ProgramFolderState::kMissing},
      {"a trailing blank, which the attributes drop", programs() + " ", 0,
       ProgramFolderState::kMissing},
      {"unreadable", programs(), err::kNetNameDeleted, ProgramFolderState::kUnreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(in(shared(), "A.ico"), icon(1));
    // Old.ico has no program in any case, so it is the icon that would vanish if the run treated
    // the folder as empty.
    write(in(shared(), "Old.ico"), icon(2));
    write(in(local(), "Old.ico"), icon(2));
    views({{"RPG", "1", c.folder}});
    // Cases 2 and 4 use the same listing path, so an earlier fault has to be gone before the next
    // is set.
    files_.clear_faults();
    if (c.error) files_.fail(FileOp::kFind, in(c.folder, "*.*"), c.error);
    const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, hooks);
    EXPECT_TRUE(done.ran);
    EXPECT_EQ(done.folder_state, c.state);
    if (c.error) {
      EXPECT_EQ(done.folder_error, c.error);
    } else {
      // Without an injected fault the code comes from the platform, so any of the not-found errors
      // will do.
      EXPECT_TRUE(err::is_not_found(done.folder_error)) << done.folder_error;
    }
    EXPECT_EQ(done.removed + done.removed_local, 0u);
    EXPECT_EQ(names(shared()), (Names{"A.ico", "Old.ico"}));
    EXPECT_EQ(names(local()), (Names{"A.ico", "Old.ico"})) << "the copies are made";
  }
  // With the folder back, the run brings the category in line.
  files_.clear_faults();
  views({{"RPG", "1", programs()}});
  // The hooks still ask for icons to be kept, but that bears on a missing folder only: once it is
  // listed, Old.ico goes from both folders.
  const SyncOutcome back = SyncCategoryIcons("RPG", kOwner, hooks);
  EXPECT_EQ(back.folder_state, ProgramFolderState::kListed);
  EXPECT_EQ(back.removed, 1u);
  EXPECT_EQ(back.removed_local, 1u);
  EXPECT_EQ(names(shared()), Names{"A.ico"});
}

// An icon folder that could not be listed leaves out the passes that need its entries: the
// outcome names it, so that a sync does not count the category as brought in line.
TEST_F(CategorySyncPlanTest, AnIconFolderThatCouldNotBeListedIsNamed) {
  add_program("A.exe", 1);
  folders();
  write(in(shared(), "A.ico"), icon(1));
  write(in(local(), "A.ico"), icon(1));
  struct {
    const char* what;
    std::function<void()> fault;
    std::string folder;  // named by the outcome; empty: none
    long error;
  } cases[] = {
      {"both listed", [] {}, "", 0},
      {"the shared folder denied",
       [&] { files_.fail(FileOp::kFind, in(shared(), "*.*"), err::kAccessDenied).on_call(1); },
       shared(), err::kAccessDenied},
      {"the local folder not ready",
       [&] { files_.fail(FileOp::kFind, in(local(), "*.*"), err::kNotReady).on_call(1); }, local(),
       err::kNotReady},
      {"the shared folder gone when listed after pass 2",
       [&] {
         // The first listing works and pass 2 removes Old.ico, so the second is needed and fails.
         // The attributes have to fail from their second call as well, so that the folder is there
         // at the start and gone afterwards.
         files_.fail(FileOp::kFind, in(shared(), "*.*"), err::kPathNotFound).on_call(2);
         files_.fail(FileOp::kAttributes, shared(), err::kPathNotFound).from_call(2);
       },
       shared(), err::kPathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files_.clear_faults();
    write(in(shared(), "Old.ico"),
          icon(2));  // pass 2 removes it: the shared folder is listed again
    // Set just before the run, since a fault counts calls from the moment it is set: on_call(1) is
    // then this run's first listing.
    c.fault();
    const SyncOutcome done = SyncCategoryIcons("RPG", kOwner, SyncHooks());
    EXPECT_TRUE(done.ran);
    EXPECT_EQ(done.folder_state, ProgramFolderState::kListed);
    EXPECT_EQ(done.unlisted_folder, c.folder);
    EXPECT_EQ(done.unlisted_error, c.error);
  }
}

}  // namespace
}  // namespace vx
