// The view file between clicks: read on every call, parsed only when its bytes, or what the
// facade holds, changed; failures are never kept. And the table of every view that the
// administrator's program reads once and looks each view up in.
#include "config/view_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/control_fixture.h"
#include "support/test_drive.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/dom/dom.h"

namespace vx {
namespace {

using test::FileOp;

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
constexpr WindowHandle kOwner = 0x4242;
constexpr std::uint64_t kSecond = 10000000;  // in file-time units

std::string view_file(const char* path, const char* check = "1") {
  return std::string(
             "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig><VantoraAttr>"
             "<ViewInfo ViewName=\"RPG\" ViewAssociateCheck=\"") +
         check + "\" ViewAssociatePath=\"" + path +
         "\"/><ViewInfo ViewName=\"Bare\"/></VantoraAttr></VantoraConfig>";
}

class ViewRecordTest : public test::ControlTest {
 protected:
  void SetUp() override {
    com_initialized_ = native_platform().com->initialize_apartment() >= 0;
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));
    ASSERT_EQ(real().create_directory((drive_.root() + "QelDir").c_str()), 0);
    ASSERT_EQ(real().create_directory((drive_.root() + "QelDir\\HalvMenu").c_str()), 0);
    // One stamp whatever the file holds, as a copy that keeps size and time stamps gives.
    stamp_ = FileStamp{100, 0x01DC000000000000ull};
    files_.set_stamp(config(), stamp_);
  }
  void TearDown() override {
    ControlTest::TearDown();
    if (com_initialized_) native_platform().com->uninitialize();
  }

  FilePort& real() { return *native_platform().files; }
  std::string config() const { return drive_.root() + "QelDir\\HalvMenu\\VantoraConfig.xml"; }
  void write(const std::string& bytes) { ASSERT_EQ(real().write_file(config().c_str(), bytes), 0); }
  std::size_t reads() { return files_.paths(FileOp::kRead).size(); }
  // The bound folder of RPG as a call finds it; "(false)" when the call fails.
  std::string rpg() {
    VIEWINFO info;
    return LoadViewInfo("RPG", info, kOwner) ? info.ViewAssociatePath : "(false)";
  }

  test::TestDrive drive_;
  FileStamp stamp_;
  bool com_initialized_ = false;
};

TEST_F(ViewRecordTest, AnEditThatKeepsTheSizeAndTheStampIsSeenAtTheNextCall) {
  // A copy tool that keeps time stamps, a value of the same length: the stamp stays as it was.
  write(view_file("D:/Games/A"));
  EXPECT_EQ(rpg(), "D:/Games/A");
  write(view_file("D:/Games/B"));
  FileStamp stamp;
  ASSERT_EQ(files_.stamp(config().c_str(), &stamp), 0);
  ASSERT_TRUE(stamp == stamp_);
  EXPECT_EQ(rpg(), "D:/Games/B");
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(ViewRecordTest, UnchangedBytesAreParsedOnceAndTheFacadeHoldsTheirDocument) {
  write(view_file("D:/Games/A"));
  ASSERT_EQ(rpg(), "D:/Games/A");
  const std::uint64_t parsed = dom::change_count();
  EXPECT_EQ(rpg(), "D:/Games/A");
  VIEWINFO bare;
  EXPECT_TRUE(LoadViewInfo("Bare", bare, kOwner));
  EXPECT_EQ(dom::change_count(), parsed) << "a lookup in unchanged bytes parsed them again";
  EXPECT_EQ(reads(), 3u) << "every call reads the file";
  BXMLFacade& xml = BXMLFacade::Instance();
  EXPECT_EQ(xml.GetSavePath(), config());
  BXMLNode view;
  EXPECT_EQ(xml.SelectSingleNode(kViewInfoPath, "ViewName", "RPG", &view), 1);
}

TEST_F(ViewRecordTest, AnotherDocumentInTheFacadeIsReplacedByTheViewFileAgain) {
  write(view_file("D:/Games/A"));
  const std::string other = drive_.root() + "QelDir\\HalvMenu\\other.xml";
  ASSERT_EQ(real().write_file(other.c_str(), "<Other/>"), 0);
  BXMLFacade& xml = BXMLFacade::Instance();
  struct Case {
    const char* what;
    std::function<void()> step;
  } cases[] = {
      {"another file opened", [&] { ASSERT_EQ(xml.Open(other.c_str()), 1); }},
      {"the view document changed in memory",
       [&] {
         BXMLNode view;
         ASSERT_EQ(xml.SelectSingleNode(kViewInfoPath, "ViewName", "RPG", &view), 1);
         ASSERT_EQ(view.SetAttributeVal("ViewAssociatePath", "D:/Games/Z"), 1);
       }},
      {"a new facade", [&] { BXMLFacade::Free(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(rpg(), "D:/Games/A");
    c.step();
    const std::uint64_t before = dom::change_count();
    EXPECT_EQ(rpg(), "D:/Games/A");
    EXPECT_NE(dom::change_count(), before) << "not parsed again";
    BXMLFacade& now = BXMLFacade::Instance();
    EXPECT_EQ(now.GetSavePath(), config());
    BXMLNode view;
    EXPECT_EQ(now.SelectSingleNode(kViewInfoPath, "ViewName", "Bare", &view), 1);
  }
}

TEST_F(ViewRecordTest, AViewAssignsOnlyTheAttributesTheElementHeld) {
  write(view_file("D:/Games/A"));
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call == 0 ? "parsed" : "held");
    VIEWINFO info;
    info.ViewAssociateCheck = -1;
    info.ViewAssociatePath = "kept";
    info.ViewIconIndex = -7;
    ASSERT_TRUE(LoadViewInfo("Bare", info, kOwner));
    EXPECT_EQ(info.ViewName, "Bare");
    EXPECT_EQ(info.ViewAssociateCheck, -1);
    EXPECT_EQ(info.ViewAssociatePath, "kept");
    EXPECT_EQ(info.ViewIconIndex, -7);
  }
}

TEST_F(ViewRecordTest, AViewFileWithAnInertDtdIsReadAndOneWithEntitiesIsNot) {
  const std::string views =
      "<VantoraConfig><VantoraAttr><ViewInfo ViewName=\"RPG\" ViewAssociatePath=\"D:/G\"/>"
      "</VantoraAttr></VantoraConfig>";
  write("<!DOCTYPE VantoraConfig>\r\n" + views);
  EXPECT_EQ(rpg(), "D:/G");
  write("<!DOCTYPE VantoraConfig [<!ENTITY p \"D:/G\">]>\r\n" + views);
  EXPECT_EQ(rpg(), "(false)");
}

// Failures are not kept: each failing call fails afresh, with its message where it has one,
// and a view found before is not given for a file that no longer holds it.
TEST_F(ViewRecordTest, FailuresAreReportedOnEveryCall) {
  write(view_file("D:/Games/A"));
  ASSERT_EQ(rpg(), "D:/Games/A");

  registry_.remove_value(kQel, "RegDrive");
  EXPECT_EQ(rpg(), "(false)");
  EXPECT_EQ(rpg(), "(false)");
  const auto boxes = ui_.boxes();
  ASSERT_EQ(boxes.size(), 2u) << "the missing drive is shown on each call";
  for (const auto& box : boxes) {
    EXPECT_EQ(box.owner, kOwner);
    EXPECT_EQ(box.text, "网络盘符不存在！请检查网络盘是否启用！");
  }
  registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));

  struct Case {
    const char* what;
    const char* contents;
  } cases[] = {
      {"not XML", "<VantoraConfig><VantoraAttr>"},
      {"no such view", "<VantoraConfig><VantoraAttr/></VantoraConfig>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.contents);
    files_.clear_calls();
    EXPECT_EQ(rpg(), "(false)");
    EXPECT_EQ(rpg(), "(false)");
    EXPECT_EQ(reads(), 2u);
  }
  // The file mended.
  write(view_file("D:/Games/C"));
  EXPECT_EQ(rpg(), "D:/Games/C");
  EXPECT_EQ(ui_.boxes().size(), 2u);
}

// The target's own stamp: the file's size, and a write time on the system's clock.
TEST_F(ViewRecordTest, TheTargetsStampIsTheSizeAndTheWriteTimeOnTheSystemsClock) {
  write("12345");
  FileStamp stamp;
  ASSERT_EQ(real().stamp(config().c_str(), &stamp), 0);
  EXPECT_EQ(stamp.size, 5u);
  const std::uint64_t now = native_platform().clock->system_file_time();
  EXPECT_LT(stamp.write_time, now + 60 * kSecond);
  EXPECT_GT(stamp.write_time, now - 60 * kSecond);
  EXPECT_EQ(real().stamp((config() + ".missing").c_str(), &stamp), err::kFileNotFound);
}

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

// The views of one read of the view file, as the administrator's program looks them up: every
// name answers as the click's own lookup answers it for the same file.
class ViewTableTest : public ViewRecordTest {
 protected:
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

TEST_F(ViewTableTest, ANameNoViewHoldsAsReadIsLookedUpInTheDocument) {
  // A lead byte that ends a name has no character to make: the search takes it as '?', the
  // character the conversion makes of it, and finds the view of that name.
  write(
      "<VantoraConfig><VantoraAttr><ViewInfo ViewName=\"Tail\" ViewSortIndex=\"1\"/>"
      "<ViewInfo ViewName=\"Tail?\" ViewSortIndex=\"2\"/></VantoraAttr></VantoraConfig>");
  ViewTable views;
  ASSERT_TRUE(views.ReadFile(config()));
  const std::string name = "Tail\x81";
  EXPECT_EQ(table(views, name), "Tail?|-1|(kept)|2|-1|-1");
  EXPECT_EQ(table(views, name), click(name));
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
