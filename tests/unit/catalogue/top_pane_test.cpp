// The top-pane methods: the star list of a category's icons, the request each click sends, and
// the click's synchronisation seen from the administrator's page and from a client.
#include "catalogue/top_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "channel/manager_channel.h"
#include "control/method_table.h"
#include "module_state/module_state.h"
#include "platform/errors.h"
#include "unit/catalogue/catalogue_fixture.h"

namespace vx {
namespace {

using test::FileOp;

constexpr const char kClientNothing[] = "[KVCIO_TopPaneClick] 指定的路径下没有发现图标文件文件!\n";
constexpr const char kServerNothing[] = "[KVSIO_TopPaneClick] 指定的路径下没有发现图标文件文件!\n";

class TopPaneTest : public test::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    start_managers(0);
    module_loaded_a_second_ago();
  }

  // Through the method table, as the page calls them: id 2 (client) or 6 (server).
  std::string click(long id, const std::string& category) {
    MethodArg arg;
    arg.text = category;
    return FindMethodById(id)->body(ctrl(), &arg).text;
  }
  std::string client(const std::string& category) { return click(2, category); }
  std::string server(const std::string& category) { return click(6, category); }

  void make_icons(const std::string& folder, const std::vector<std::string>& files) {
    ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(folder));
    for (const std::string& f : files) write(in(folder, f), "icon");
  }
  bool program_folder_listed() {
    const auto finds = files_.paths(FileOp::kFind);
    return std::count(finds.begin(), finds.end(), in(programs(), "*.*")) > 0;
  }
};

TEST_F(TopPaneTest, TheListIsTheIconsBaseNamesInTheFoldersOrder) {
  // Tools is not bound to a program folder: its folders are listed all the same.
  const std::vector<std::string> files = {"Race.ico", "Chess.ico",   "My.Game.ico",
                                          ".ico",     ".hidden.ico", "readme.txt"};
  make_icons(shared("Tools"), files);
  make_icons(local("Tools"), files);
  EXPECT_EQ(server("Tools"), "Chess*My.Game*Race*");
  EXPECT_EQ(client("Tools"), "Chess*My.Game*Race*");
  EXPECT_TRUE(ui_.debug_lines().empty());
}

TEST_F(TopPaneTest, NoIconGivesAnEmptyListAndOneDebugLineNamingTheMethod) {
  struct Case {
    const char* what;
    long id;
    const char* category;
    const char* line;
  } cases[] = {
      {"client, no folder", 2, "Sports", kClientNothing},
      {"server, no folder", 6, "Sports", kServerNothing},
      {"client, no icon file", 2, "Tools", kClientNothing},
      {"server, no icon file", 6, "Tools", kServerNothing},
      {"client, no name", 2, "", kClientNothing},
      {"server, refused name", 6, "..\\..\\HalvMenu", kServerNothing},
  };
  make_icons(shared("Tools"), {"readme.txt"});
  make_icons(local("Tools"), {"readme.txt"});
  make_icons(root() + "QelDir\\HalvMenu", {"Other.ico"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeUi ui;
    Platform p = platform();
    p.ui = &ui;
    ScopedPlatform scope(p);
    EXPECT_EQ(click(c.id, c.category), "");
    EXPECT_EQ(ui.debug_lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(TopPaneTest, AnEnumerationThatBrokeOffListsWhatItRead) {
  make_icons(shared("Tools"), {"Race.ico", "Chess.ico", "Kart.ico"});
  const std::string whole = server("Tools");
  ASSERT_EQ(std::count(whole.begin(), whole.end(), '*'), 3) << whole;
  const std::string first_two = whole.substr(0, whole.find('*', whole.find('*') + 1) + 1);
  files_.fail(FileOp::kFind, in(shared("Tools"), "*.ico"), err::kNetNameDeleted)
      .on_call(1)
      .keep_entries(2);
  EXPECT_EQ(server("Tools"), first_two);
  EXPECT_TRUE(ui_.debug_lines().empty());
}

TEST_F(TopPaneTest, WithoutARootNothingIsListed) {
  // A pattern without its root would be relative to the process's current folder.
  registry_.remove_value(kQel, "AppPath");
  registry_.remove_value(kQel, "RegDrive");
  files_.clear_calls();
  EXPECT_EQ(client("Tools"), "");
  EXPECT_EQ(server("Tools"), "");
  EXPECT_TRUE(files_.paths(FileOp::kFind).empty());
  EXPECT_EQ(ui_.debug_lines(), (std::vector<std::string>{kClientNothing, kServerNothing}));
}

TEST_F(TopPaneTest, APatternThatDoesNotFitAPathBufferListsNothing) {
  // "X:\QelDir\" and "HalvMenu\Icon\" are 24 bytes, "\*.ico" 6: a name of 229 bytes gives a
  // pattern of 259 bytes, which fits with its terminating zero.
  const std::string fits(229, 'a'), too_long(230, 'b');
  make_icons(shared(fits), {"R.ico"});
  ASSERT_EQ((shared(fits) + "\\*.ico").size(), 259u);
  EXPECT_EQ(server(fits), "R*");
  files_.clear_calls();
  EXPECT_EQ(server(too_long), "");
  EXPECT_TRUE(files_.paths(FileOp::kFind).empty());
  EXPECT_EQ(ui_.debug_lines(), std::vector<std::string>{kServerNothing});
}

TEST_F(TopPaneTest, TheServerPageSeesANewProgramAtOnceAndAClientOneClickLater) {
  add_program("Race.exe", 7);
  EXPECT_EQ(server("RPG"), "Race*");
  add_program("Chess.exe", 8);
  EXPECT_EQ(client("RPG"), "Race*");
  EXPECT_EQ(client("RPG"), "Chess*Race*");
  EXPECT_EQ(server("RPG"), "Chess*Race*");
}

TEST_F(TopPaneTest, EverySpellingOfANestedCategoryListsItsOneFolder) {
  // The view file stores the levels with '/', as a page built from it clicks them. The
  // administrator's first click makes and lists the icon; the client's lists its copy.
  views({{"网络游戏/RPG", "1", programs()}});
  add_program("Race.exe", 7);
  EXPECT_EQ(server("网络游戏/RPG"), "Race*");
  struct Case {
    long id;
    const char* category;
  } cases[] = {{2, "网络游戏/RPG"},  {6, "网络游戏\\RPG"},   {2, "网络游戏\\RPG"},
               {6, "网络游戏/RPG."}, {2, "网络游戏. /RPG "}, {6, "网络游戏/RPG. ."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(click(c.id, c.category), "Race*");
  }
  EXPECT_EQ(names(root() + "QelDir\\HalvMenu\\Icon"), std::vector<std::string>{"网络游戏"});
  EXPECT_EQ(names(shared("网络游戏")), std::vector<std::string>{"RPG"});
  EXPECT_EQ(names(local("网络游戏")), std::vector<std::string>{"RPG"});
  EXPECT_TRUE(ui_.debug_lines().empty());
}

TEST_F(TopPaneTest, EachClickSendsItsRequestWithoutTheDebounceAndClearsThePendingName) {
  const std::uint32_t tick = g_dwLastCallTick;
  struct Case {
    long id;
    const char* category;
    short command;
  } cases[] = {{2, "RPG", 3}, {2, "RPG", 3}, {6, "网络游戏", 19}, {6, "网络游戏", 19}};
  for (const Case& c : cases) {
    StoreLastGameName("pending");
    const std::size_t before = kernel_.requests().size();
    click(c.id, c.category);
    EXPECT_TRUE(LoadLastGameName().empty());
    const auto seen = kernel_.requests();
    ASSERT_EQ(seen.size(), before + 1) << "clicks at the same tick all go";
    EXPECT_EQ(seen.back().command, c.command);
    EXPECT_EQ(seen.back().param, "");
    EXPECT_EQ(seen.back().text, c.category);
  }
  EXPECT_EQ(g_dwLastCallTick, tick) << "the shared tick is neither read nor stamped";
  EXPECT_EQ(ctrl().KVCIO_LeftViewClick("RPG"), 0);
  EXPECT_EQ(kernel_.requests().back().command, 2) << "a debounced click right after still goes";
}

TEST_F(TopPaneTest, ViewsAreFoundByTheirNameWhateverItHolds) {
  add_program("Race.exe", 7);
  views({{"RPG", "0", programs()},
         {"O'Brien", "1", programs()},
         {"Say \"hi\"", "1", programs()},
         {"It's \"both\"", "1", programs()},
         {"淺", "1", programs()},
         {"Blank", "1", programs()}});
  struct Case {
    const char* name;
    const char* list;  // null: a name that is no folder name on Windows
  } cases[] = {
      {"O'Brien", "Race*"}, {"Say \"hi\"", nullptr}, {"It's \"both\"", nullptr},
      {"淺", "Race*"},      {"Blank ", "Race*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files_.clear_calls();
    const std::string list = server(c.name);
    EXPECT_TRUE(program_folder_listed());
    if (c.list) {
      EXPECT_EQ(list, c.list);
    }
  }
  // RPG comes first and is the one bound view a widened query would find.
  views({{"RPG", "1", programs()}});
  for (const char* name : {"x' or '1'='1", "x\" or \"1\"=\"1", "') or ('1'='1",
                           "x'] | //ViewInfo[@ViewName='RPG", "*", "RPG' or 'a'='b"}) {
    SCOPED_TRACE(name);
    files_.clear_calls();
    EXPECT_EQ(server(name), "");
    EXPECT_FALSE(program_folder_listed());
  }
}

// The click answers from the synchronisation's listing of the folder it lists, when nothing
// changed the folder since: the answer is the one a fresh listing of "*.ico" gives, whatever
// the folder holds, and the folder is listed again whenever that cannot be told.
class TopPaneListingTest : public TopPaneTest {
 protected:
  static constexpr std::uint64_t kSecond = 10000000;
  static constexpr std::uint64_t kChanged = 0x01DA000000000000ull;  // the folders' last change

  // A category bound to a program folder of its own, whose programs each have their shared
  // icon and its local copy: the passes have nothing to do.
  // Without `local_folder`, the local icon folder is not there yet.
  void in_step(const std::string& category, const std::vector<std::string>& programs,
               bool local_folder = true) {
    const std::string folder = root() + "Games\\" + category;
    ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(folder));
    make_icons(shared(category), {});
    if (local_folder) make_icons(local(category), {});
    for (const std::string& p : programs) {
      write(in(folder, p + ".exe"), "program");
      write(in(shared(category), p + ".ico"), "icon");
      if (local_folder) write(in(local(category), p + ".ico"), "icon");
    }
  }
  // Both icon folders last changed at kChanged, `ago` before the clock's time.
  void settled(const std::string& category, std::uint64_t ago = 10 * kSecond) {
    files_.set_stamp(shared(category), {0, kChanged});
    files_.set_stamp(local(category), {0, kChanged});
    clock_.set_file_time(kChanged + ago);
  }
  std::size_t listings_of(const std::string& folder) {
    const auto finds = files_.paths(FileOp::kFind);
    return std::count(finds.begin(), finds.end(), folder + "\\*.ico");
  }
};

TEST_F(TopPaneListingTest, TheAnswerIsAFreshListingsWhetherOrNotTheFolderIsListedAgain) {
  struct Case {
    const char* category;
    long id;
    std::function<void()> arrange;
    bool listed_again;
  } cases[] = {
      // Race.ICO and the folder Sub.ico are found by "*.ico" but are no icons of the
      // synchronisation; names beginning with a dot are left out of the answer.
      {"Kinds", 2,
       [this] {
         in_step("Kinds", {"Chess", "My.Game", ".hidden", ""});
         write(in(local("Kinds"), "Race.ICO"), "icon");
         write(in(local("Kinds"), "readme.txt"), "text");
         ASSERT_TRUE(CPathHelper::Instance().CreateFolderChain(in(local("Kinds"), "Sub.ico")));
         settled("Kinds");
       },
       false},
      // The shared folder is written by other machines, at times of their own clocks.
      {"Shared", 6,
       [this] {
         in_step("Shared", {"Chess", "My.Game"});
         write(in(shared("Shared"), "Race.ICO"), "icon");
         write(in(shared("Shared"), ".ico.txt"), "text");
         settled("Shared");
       },
       true},
      {"Empty", 2,
       [this] {
         in_step("Empty", {});
         settled("Empty");
       },
       false},
      // A short name of x.icox may end in ".ICO": only the listing can tell.
      {"Short", 2,
       [this] {
         in_step("Short", {"Chess"});
         write(in(local("Short"), "x.icox"), "icon");
         settled("Short");
       },
       true},
      // A short name leaves the blank out: x.i co may be X~1.ICO.
      {"Blank", 2,
       [this] {
         in_step("Blank", {"Chess"});
         write(in(local("Blank"), "x.i co"), "icon");
         settled("Blank");
       },
       true},
      {"Wide", 2,
       [this] {
         in_step("Wide", {"Chess"});
         write(in(local("Wide"), "图标.图标"), "icon");
         settled("Wide");
       },
       true},
      // Pass 3 copies Quest.ico: the folder the synchronisation listed is no longer the same.
      {"Copied", 2,
       [this] {
         in_step("Copied", {"Chess"});
         write(in(root() + "Games\\Copied", "Quest.exe"), "program");
         write(in(shared("Copied"), "Quest.ico"), "icon");
         settled("Copied");
       },
       true},
      // Pass 2 removes the shared icon of a program that is gone.
      {"Orphan", 6,
       [this] {
         in_step("Orphan", {"Chess"});
         write(in(shared("Orphan"), "Gone.ico"), "icon");
         settled("Orphan");
       },
       true},
      // The local folder is made by the synchronisation, and the icons copied into it.
      {"Missing", 2,
       [this] {
         in_step("Missing", {"Chess"}, false);
         settled("Missing");
       },
       true},
      {"Recent", 2,
       [this] {
         in_step("Recent", {"Chess"});
         settled("Recent", kSecond);
       },
       true},
      // A file system that keeps no folder write time.
      {"Timeless", 2,
       [this] {
         in_step("Timeless", {"Chess"});
         files_.set_stamp(shared("Timeless"), {});
         files_.set_stamp(local("Timeless"), {});
         clock_.set_file_time(kChanged);
       },
       true},
      {"Unstamped", 2,
       [this] {
         in_step("Unstamped", {"Chess"});
         settled("Unstamped");
         files_.fail(FileOp::kStamp, local("Unstamped"), err::kAccessDenied).on_call(2);
       },
       true},
  };
  std::vector<View> bound;
  for (const Case& c : cases) bound.push_back({c.category, "1", root() + "Games/" + c.category});
  views(bound);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    c.arrange();
    const std::string folder = c.id == 2 ? local(c.category) : shared(c.category);
    files_.clear_calls();
    test::FakeUi ui;
    Platform p = platform();
    p.ui = &ui;
    ScopedPlatform scope(p);
    const std::string answer = click(c.id, c.category);
    EXPECT_EQ(listings_of(folder), c.listed_again ? 1u : 0u);
    const auto lines = ui.debug_lines();
    EXPECT_EQ(answer, catalogue::ListIconNames(folder + "\\*.ico", "nothing\n"));
    EXPECT_EQ(lines.size(), answer.empty() ? 1u : 0u);
    files_.clear_faults();
  }
}

TEST_F(TopPaneListingTest, AnIconTheManagerAddsDuringTheRequestIsInTheAnswer) {
  views({{"RPG", "1", programs()}});
  in_step("RPG", {"Chess"});
  settled("RPG");
  kernel_.stop_manager(kClientChannel.mapping);
  kernel_.start_manager(kClientChannel.mapping, kClientChannel.request_event,
                        kClientChannel.answer_event, [&](const test::SeenRequest&) {
                          write(in(local(), "Race.ico"), "icon");
                          files_.set_stamp(local(), {0, kChanged + 1});
                          return test::FakeKernel::Answer{0, true};
                        });
  const std::string answer = client("RPG");
  EXPECT_EQ(listings_of(local()), 1u);
  EXPECT_EQ(answer, catalogue::ListIconNames(local() + "\\*.ico", ""));
  EXPECT_NE(answer.find("Race*"), std::string::npos);
}

// A folder whose write time moves in 2-second steps: a change after the listing, within the
// step of the stamp it kept, leaves that stamp. The listing's stamp was not settled when the
// listing was made, so the click lists again, even when the request ends after the step.
TEST_F(TopPaneListingTest, AChangeInTheStampsStepAfterTheListingIsInTheAnswer) {
  views({{"RPG", "1", programs()}});
  in_step("RPG", {"Chess"});
  settled("RPG", kSecond);
  kernel_.stop_manager(kClientChannel.mapping);
  kernel_.start_manager(kClientChannel.mapping, kClientChannel.request_event,
                        kClientChannel.answer_event, [&](const test::SeenRequest&) {
                          write(in(local(), "Race.ico"), "icon");
                          clock_.set_file_time(kChanged + 3 * kSecond);
                          return test::FakeKernel::Answer{0, true};
                        });
  const std::string answer = client("RPG");
  EXPECT_EQ(listings_of(local()), 1u);
  EXPECT_EQ(answer, catalogue::ListIconNames(local() + "\\*.ico", ""));
  EXPECT_NE(answer.find("Race*"), std::string::npos);
}

}  // namespace
}  // namespace vx
