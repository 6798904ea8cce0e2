// The views of one read of the view file, as the administrator's program looks them up: every
// name answers as the click's own lookup answers it for the same file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/view_info.h"
#include "platform/com.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/control_fixture.h"
#include "support/test_drive.h"

namespace vx {
namespace {

using test::FileOp;

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
constexpr WindowHandle kOwner = 0x4242;

// Names the lookup treats apart: duplicates, blanks and separators, quotes, GBK trail bytes
// that are '\' (淺 is 9C 5C), a character GBK has not got, a chain nested deeper in the
// document, and elements off the chain.
const char kViews[] =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
    "<VantoraConfig><VantoraAttr>"
    "<ViewInfo ViewName=\"RPG\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"D:/Games/RPG\"/>"
    "<ViewInfo ViewName=\"RPG\" ViewAssociateCheck=\"0\" ViewAssociatePath=\"second\"/>"
    "<ViewInfo ViewName=\"Blank \" ViewAssociatePath=\"blank\"/>"
    "<ViewInfo ViewName=\"Net\\Back\" ViewAssociatePath=\"backslash\"/>"
    "<ViewInfo ViewName=\"Net/RPG\" ViewSortIndex=\"5\"/>"
    "<ViewInfo ViewName=\"Tools/淺\" ViewIconIndex=\"4\"/>"
    "<ViewInfo ViewName=\"it's &quot;good&quot;\" ViewSort=\"-2\"/>"
    "<ViewInfo ViewName=\"Smile&#x1F600;\" ViewAssociatePath=\"no GBK\"/>"
    "<ViewInfo ViewName=\"\" ViewAssociatePath=\"empty\"/>"
    "<ViewInfo ViewAssociatePath=\"nameless\"/>"
    "<ViewInfo ViewName=\"Check\" ViewAssociateCheck=\"abc\"/>"
    "<Other><VantoraConfig><VantoraAttr>"
    "<ViewInfo ViewName=\"Deep\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"deep\"/>"
    "</VantoraAttr></VantoraConfig></Other>"
    "</VantoraAttr>"
    "<ViewInfo ViewName=\"OffTheChain\"/>"
    "</VantoraConfig>";

class ViewTableTest : public test::ControlTest {
 protected:
  void SetUp() override {
    com_initialized_ = native_platform().com->initialize_apartment() >= 0;
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));
    ASSERT_EQ(real().create_directory((drive_.root() + "QelDir").c_str()), 0);
    ASSERT_EQ(real().create_directory((drive_.root() + "QelDir\\HalvMenu").c_str()), 0);
  }
  void TearDown() override {
    ControlTest::TearDown();
    if (com_initialized_) native_platform().com->uninitialize();
  }

  FilePort& real() { return *native_platform().files; }
  std::string config() const { return drive_.root() + "QelDir\\HalvMenu\\VantoraConfig.xml"; }
  void write(const std::string& bytes) { ASSERT_EQ(real().write_file(config().c_str(), bytes), 0); }

  // A record whose every field shows whether a lookup assigned it.
  static VIEWINFO untouched() {
    VIEWINFO info;
    info.ViewName = "(kept)";
    info.ViewAssociateCheck = -1;
    info.ViewAssociatePath = "(kept)";
    info.ViewSortIndex = -1;
    info.ViewSort = -1;
    info.ViewIconIndex = -1;
    return info;
  }
  static std::string text(bool found, const VIEWINFO& v) {
    if (!found) return "(not found)";
    return v.ViewName + "|" + std::to_string(v.ViewAssociateCheck) + "|" + v.ViewAssociatePath +
           "|" + std::to_string(v.ViewSortIndex) + "|" + std::to_string(v.ViewSort) + "|" +
           std::to_string(v.ViewIconIndex);
  }
  std::string click(const std::string& name) {
    VIEWINFO info = untouched();
    const bool found = LoadViewInfo(name.c_str(), info, kOwner);
    return text(found, info);
  }
  static std::string table(ViewTable& views, const std::string& name) {
    VIEWINFO info = untouched();
    const bool found = views.Find(name.c_str(), info);
    return text(found, info);
  }

  test::TestDrive drive_;
  bool com_initialized_ = false;
};

TEST_F(ViewTableTest, EveryNameIsAnsweredAsTheClicksLookupAnswersIt) {
  write(kViews);
  ViewTable views;
  ASSERT_TRUE(views.ReadFile(config()));

  // Every name the table lists, and the spellings a page or a command line may give.
  std::vector<std::string> names;
  for (std::size_t k = 0; k < views.views().size(); ++k)
    if (views.named(k)) names.push_back(views.views()[k].ViewName);
  for (const char* extra : {"RPG  ", "Net\\RPG", "Net/Back", "Blank", "Tools\\淺", "OffTheChain",
                            "missing", "", "Smile?", "Smile"})
    names.push_back(extra);
  for (const std::string& name : names) EXPECT_EQ(table(views, name), click(name)) << name;

  // What the click finds, so that the comparison above is not one of two failures.
  EXPECT_EQ(table(views, "RPG"), "RPG|1|D:/Games/RPG|-1|-1|-1") << "the first of two";
  EXPECT_EQ(table(views, "Net\\RPG"), "Net/RPG|-1|(kept)|5|-1|-1");
  EXPECT_EQ(table(views, "Deep"), "Deep|1|deep|-1|-1|-1") << "a chain may start anywhere";
  EXPECT_EQ(table(views, "Check"), "Check|0|(kept)|-1|-1|-1");
  for (const char* lost : {"Blank", "Net/Back", "OffTheChain", ""})
    EXPECT_EQ(table(views, lost), "(not found)") << lost;
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(ViewTableTest, ListsTheLookupsElementsInDocumentOrder) {
  write(kViews);
  ViewTable views;
  ASSERT_TRUE(views.ReadFile(config()));
  std::vector<std::string> paths;
  for (const VIEWINFO& v : views.views()) paths.push_back(v.ViewAssociatePath);
  EXPECT_EQ(paths, (std::vector<std::string>{"D:/Games/RPG", "second", "blank", "backslash", "", "",
                                             "", "no GBK", "empty", "nameless", "", "deep"}));
  EXPECT_FALSE(views.named(9)) << "the element without a ViewName";
  EXPECT_TRUE(views.named(8)) << "an empty ViewName is a name";
}

TEST_F(ViewTableTest, TheFileIsReadOnceForAnyNumberOfLookups) {
  std::string xml = "<VantoraConfig><VantoraAttr>";
  for (int k = 0; k < 100; ++k)
    xml += "<ViewInfo ViewName=\"V" + std::to_string(k) + "\" ViewSortIndex=\"" +
           std::to_string(k) + "\"/>";
  write(xml + "</VantoraAttr></VantoraConfig>");
  files_.clear_calls();
  ViewTable views;
  ASSERT_TRUE(views.ReadFile(config()));
  for (int round = 0; round < 2; ++round) {
    for (int k = 99; k >= 0; --k) {
      VIEWINFO info;
      ASSERT_TRUE(views.Find(("V" + std::to_string(k)).c_str(), info));
      EXPECT_EQ(info.ViewSortIndex, k);
    }
  }
  EXPECT_EQ(files_.paths(FileOp::kRead), std::vector<std::string>{config()});
}

TEST_F(ViewTableTest, AFileThatDoesNotReadGivesAnEmptyTable) {
  struct Case {
    const char* what;
    const char* contents;  // null: no file
  } cases[] = {
      {"no file", nullptr},
      {"not XML", "<VantoraConfig><VantoraAttr>"},
      {"a DTD",
       "<!DOCTYPE VantoraConfig [<!ENTITY p \"x\">]><VantoraConfig><VantoraAttr>"
       "<ViewInfo ViewName=\"RPG\" ViewAssociatePath=\"&p;\"/></VantoraAttr>"
       "</VantoraConfig>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ViewTable views;
    // A table that held views before forgets them.
    write(kViews);
    ASSERT_TRUE(views.ReadFile(config()));
    if (c.contents)
      write(c.contents);
    else
      real().delete_file(config().c_str());
    EXPECT_FALSE(views.ReadFile(config()));
    EXPECT_TRUE(views.views().empty());
    VIEWINFO info;
    EXPECT_FALSE(views.Find("RPG", info));
  }
}

}  // namespace
}  // namespace vx
