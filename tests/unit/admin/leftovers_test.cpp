// The icon folders that no view of the view file owns: which folders of an icon tree check
// names, and the size it gives each.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "admin/check_icons.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace vx::admin {
namespace {

class LeftoverIcons : public ::testing::Test {
 protected:
  std::string path(const std::string& relative) const { return folder_.path() + relative; }
  void folder(const std::string& relative) {
    ASSERT_EQ(platform().files->create_directory(path(relative).c_str()), 0) << relative;
  }
  void file(const std::string& relative, std::size_t bytes) {
    ASSERT_EQ(platform().files->write_file(path(relative).c_str(), std::string(bytes, 'i')), 0);
  }
  // The leftover lines of the tree for these views: id, files and bytes.
  std::vector<std::pair<std::string, std::string>> leftovers(
      const std::vector<std::string>& views) {
    Report r;
    r.Section("views", "v");
    CheckLeftoverIcons(r, "shared", path("Icon"), views);
    std::vector<std::pair<std::string, std::string>> found;
    for (const Line& l : r.lines()) {
      EXPECT_EQ(l.level, Level::kWarning) << l.id;
      EXPECT_FALSE(l.advice.empty()) << l.id;
      std::string size;
      for (const Fact& f : l.facts)
        if (f.name == "files" || f.name == "bytes")
          size += f.name + "=" + std::to_string(f.number) + " ";
      found.emplace_back(l.id, size);
    }
    return found;
  }

  test::TempFolder folder_;
};

TEST_F(LeftoverIcons, FoldersOfNoViewAreNamedWithTheirSize) {
  folder("Icon");
  for (const char* f :
       {"Icon\\RPG", "Icon\\Net", "Icon\\Net\\Old", "Icon\\Net\\Old\\deep", "Icon\\Gone",
        "Icon\\Empty", "Icon\\casual", "Icon\\\xBE\x57", "Icon\\\xBE\x77"})
    folder(f);
  file("Icon\\RPG\\a.ico", 5);
  file("Icon\\stray.ico", 9);  // a file of the root: no folder of a view
  file("Icon\\Net\\Old\\b.ico", 30);
  file("Icon\\Net\\Old\\deep\\c.ico", 12);
  file("Icon\\Gone\\d.ico", 2000);
  // A nested view's folder and the one above it are owned; a view name is matched as Windows
  // matches folder names (letter case, '/' or '\', trailing dots); a refused name owns nothing.
  // A trail byte is no letter: 網 (BE 57) owns its folder, not that of BE 77, another name.
  const std::vector<std::string> views = {"rpg", "Net/Sub.", "Casual", "..\\Gone", "", "\xBE\x57"};
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"leftover:shared:Net\\Old", "files=2 bytes=42 "},
      {"leftover:shared:Gone", "files=1 bytes=2000 "},
      {"leftover:shared:Empty", "files=0 bytes=0 "},
      {"leftover:shared:\xBE\x77", "files=0 bytes=0 "},
  };
  auto found = leftovers(views);
  std::sort(found.begin(), found.end());
  auto want = expected;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);
}

TEST_F(LeftoverIcons, ATreeThatIsNotThereGivesNothing) { EXPECT_TRUE(leftovers({"RPG"}).empty()); }

}  // namespace
}  // namespace vx::admin
