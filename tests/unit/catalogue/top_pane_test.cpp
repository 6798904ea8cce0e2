// The top-pane methods: the star list of a category's icons, the request each click sends, and
// the click's synchronisation seen from the administrator's page and from a client.
#include "catalogue/top_pane.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace vx
