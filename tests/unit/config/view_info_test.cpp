// The view file between clicks: read on every call, parsed only when its bytes, or what the
// facade holds, changed; failures are never kept.
#include "config/view_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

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

}  // namespace
}  // namespace vx
