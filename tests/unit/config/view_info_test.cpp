// The view records kept between clicks: a view file whose size and last write time stay the
// same is not read again; any change of either, a file that cannot be stamped or one written
// moments ago is read afresh, and failures are never kept.
#include "config/view_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/com.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/control_fixture.h"
#include "support/test_drive.h"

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
    // Every test stamps its files apart from those of the tests before it: the kept views are
    // the module's, and outlive a test.
    static std::uint64_t next = 0x01DC000000000000ull;
    next += 1000 * kSecond;
    stamp_ = FileStamp{100, next};
    files_.set_stamp(config(), stamp_);
    clock_.set_file_time(next + 60 * kSecond);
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

TEST_F(ViewRecordTest, AFileWhoseStampStaysIsNotReadAgainForTheSameView) {
  write(view_file("D:/Games/A"));
  EXPECT_EQ(rpg(), "D:/Games/A");
  EXPECT_EQ(reads(), 1u);
  // Other bytes behind the same stamp: the kept view stands.
  write(view_file("D:/Games/B"));
  EXPECT_EQ(rpg(), "D:/Games/A");
  EXPECT_EQ(rpg(), "D:/Games/A");
  EXPECT_EQ(reads(), 1u);
  // Another view of the file is a view of its own.
  VIEWINFO bare;
  EXPECT_TRUE(LoadViewInfo("Bare", bare, kOwner));
  EXPECT_EQ(reads(), 2u);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(ViewRecordTest, AKeptViewAssignsOnlyTheAttributesTheElementHeld) {
  write(view_file("D:/Games/A"));
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call == 0 ? "read" : "kept");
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
  EXPECT_EQ(reads(), 1u);
}

TEST_F(ViewRecordTest, AChangedStampIsReadAgainAtTheNextCall) {
  struct Case {
    const char* what;
    FileStamp stamp;  // relative to the first: added to size and write time
  } cases[] = {
      {"size grew", {1, 0}},
      {"written later, same size", {0, 1}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = "D:/Games/" + std::to_string(n++);
    files_.set_stamp(config(), stamp_);
    write(view_file("D:/Games/old"));
    rpg();
    write(view_file(folder.c_str()));
    files_.set_stamp(config(),
                     FileStamp{stamp_.size + c.stamp.size, stamp_.write_time + c.stamp.write_time});
    const std::size_t before = reads();
    EXPECT_EQ(rpg(), folder);
    EXPECT_EQ(reads(), before + 1);
    EXPECT_EQ(rpg(), folder) << "the new stamp is kept in turn";
    EXPECT_EQ(reads(), before + 1);
  }
}

TEST_F(ViewRecordTest, WithoutASettledStampTheFileIsReadOnEveryCall) {
  struct Case {
    const char* what;
    std::uint64_t now;  // the system time
    bool stamp_fails;
  } cases[] = {
      {"written a second ago", stamp_.write_time + kSecond, false},
      {"written after the system time", stamp_.write_time - kSecond, false},
      {"no stamp", stamp_.write_time + 60 * kSecond, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock_.set_file_time(c.now);
    files_.clear_faults();
    if (c.stamp_fails) files_.fail(FileOp::kStamp, config(), err::kAccessDenied);
    write(view_file("D:/Games/A"));
    files_.clear_calls();
    EXPECT_EQ(rpg(), "D:/Games/A");
    write(view_file("D:/Games/B"));
    EXPECT_EQ(rpg(), "D:/Games/B");
    EXPECT_EQ(reads(), 2u);
  }
  // Two seconds after its write the file is settled and its view kept.
  files_.clear_faults();
  clock_.set_file_time(stamp_.write_time + 2 * kSecond);
  files_.clear_calls();
  EXPECT_EQ(rpg(), "D:/Games/B");
  EXPECT_EQ(rpg(), "D:/Games/B");
  EXPECT_EQ(reads(), 1u);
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
    files_.set_stamp(config(), FileStamp{stamp_.size + 1, stamp_.write_time});
    files_.clear_calls();
    EXPECT_EQ(rpg(), "(false)");
    EXPECT_EQ(rpg(), "(false)");
    EXPECT_EQ(reads(), 2u);
  }
  // The file mended, with the stamp of the failing one.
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
