// The configuration files of the menu folder on the network drive: the view records read
// from the view file, and the package made of it.
#include <gtest/gtest.h>

#include <string>

#include "config/config_pak.h"
#include "config/view_info.h"
#include "control/method_table.h"
#include "doubles/fake_control_host.h"
#include "platform/com.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/control_fixture.h"
#include "support/entity_blow_up.h"
#include "support/paths.h"
#include "support/test_drive.h"

namespace vx {
namespace {

using test::FileOp;

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
constexpr WindowHandle kOwner = 0x4242;

// A Qel set-up whose network drive is the test drive, with its menu folder made.
class MenuFolderTest : public test::ControlTest {
 protected:
  void SetUp() override {
    // The XML library needs the real COM of the thread (MSXML under Wine), whatever the control
    // double counts.
    com_initialized_ = native_platform().com->initialize_apartment() >= 0;
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));
    ASSERT_EQ(real().create_directory((root() + "QelDir").c_str()), 0);
    ASSERT_EQ(real().create_directory(menu().c_str()), 0);
  }

  FilePort& real() { return *native_platform().files; }
  std::string root() const { return drive_.root(); }
  std::string menu() const { return root() + "QelDir\\HalvMenu"; }
  std::string config() const { return menu() + "\\VantoraConfig.xml"; }
  std::string package() const { return menu() + "\\VantoraConfig_XML.pak"; }
  void write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(real().write_file(path.c_str(), bytes), 0) << path;
  }
  std::string read(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(real().read_file(path.c_str(), &bytes), 0) << path;
    return bytes;
  }
  // The names in the menu folder, "." and ".." left out.
  std::vector<std::string> menu_names() { return test::names_in(menu()); }
  void expect_no_drive_message() {
    auto boxes = ui_.boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, kOwner);
    EXPECT_EQ(boxes[0].text, "网络盘符不存在！请检查网络盘是否启用！");
    EXPECT_EQ(boxes[0].caption, "Halv游戏菜单");
    EXPECT_EQ(boxes[0].style, mb::kIconInformation);
  }

  void TearDown() override {
    ControlTest::TearDown();
    if (com_initialized_) native_platform().com->uninitialize();
  }

  test::TestDrive drive_;
  bool com_initialized_ = false;
};

// --- the package ------------------------------------------------------------------------------

TEST_F(MenuFolderTest, ThePackageIsTheHeaderAndTheFileAsItStands) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig>淺</VantoraConfig>";
  write(config(), xml);
  clock_.set_file_time(0x01DB123456789ABCull);
  EXPECT_TRUE(config::KVSIO_MakeXMLPak(kOwner));
  EXPECT_EQ(read(package()), BuildConfigPak(xml, 0x01DB123456789ABCull));
  EXPECT_TRUE(ui_.boxes().empty());
  // The source is read denying writers, so it cannot change while it is read.
  EXPECT_EQ(files_.paths(FileOp::kReadDenyingWriters), (std::vector<std::string>{config()}));
  EXPECT_TRUE(files_.paths(FileOp::kRead).empty());
  // The package is staged in a file of its own, made new, never over one that is there.
  EXPECT_TRUE(files_.paths(FileOp::kWrite).empty());
  ASSERT_EQ(files_.succeeded(FileOp::kWriteNew).size(), 1u);
  // Nothing is left beside the package.
  EXPECT_EQ(menu_names(), (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak"}));
}

TEST_F(MenuFolderTest, AnEmptyFileGivesTheHeaderAloneAndAnOldPackageIsReplacedWhole) {
  write(package(), std::string(5000, 'o'));
  write(config(), "");
  EXPECT_TRUE(config::KVSIO_MakeXMLPak(kOwner));
  const std::string pak = read(package());
  EXPECT_EQ(pak.size(), 24u);
  EXPECT_EQ(pak, BuildConfigPak("", clock_.system_file_time()));
}

TEST_F(MenuFolderTest, WithoutTheNetworkDriveTheMessageAndFalse) {
  registry_.remove_value(kQel, "RegDrive");
  EXPECT_FALSE(config::KVSIO_MakeXMLPak(kOwner));
  expect_no_drive_message();
}

// Every way the package can fail leaves the earlier package byte for byte and nothing else
// in the folder.
TEST_F(MenuFolderTest, AFailedPackingLeavesTheEarlierPackage) {
  write(config(), "<VantoraConfig/>");
  const std::string earlier = BuildConfigPak("<earlier/>", 1);
  // A good run first, to learn where the package is written before it takes its place (the
  // clock stands still, so every run stages under that name).
  ASSERT_TRUE(config::KVSIO_MakeXMLPak(kOwner));
  const std::vector<std::string> writes = files_.paths(FileOp::kWriteNew);
  ASSERT_EQ(writes.size(), 1u);
  const std::string staged = writes[0];

  struct Case {
    const char* name;
    FileOp op;
    std::string path;
    std::size_t keep;
  } cases[] = {
      {"source cannot be read", FileOp::kReadDenyingWriters, config(), 0},
      {"write refused", FileOp::kWriteNew, staged, 0},
      {"write broke off part way", FileOp::kWriteNew, staged, 10},
      {"flush failed after the last byte", FileOp::kWriteNew, staged, 16 + 24},
      {"package cannot be replaced", FileOp::kReplace, package(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(package(), earlier);
    files_.clear_faults();
    files_.fail(c.op, c.path, err::kAccessDenied).keep_bytes(c.keep);
    EXPECT_FALSE(config::KVSIO_MakeXMLPak(kOwner));
    EXPECT_EQ(read(package()), earlier);
    EXPECT_EQ(menu_names(),
              (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak"}));
  }
  files_.clear_faults();
  // A write refused before the file was made leaves nothing of this call's to remove. (The
  // retried replacement above moved the clock on: learn the staged name again.)
  files_.clear_calls();
  ASSERT_TRUE(config::KVSIO_MakeXMLPak(kOwner));
  const std::string restaged = files_.paths(FileOp::kWriteNew).at(0);
  files_.clear_calls();
  files_.fail(FileOp::kWriteNew, restaged, err::kAccessDenied);
  EXPECT_FALSE(config::KVSIO_MakeXMLPak(kOwner));
  EXPECT_TRUE(files_.paths(FileOp::kDelete).empty());
  files_.clear_faults();
  // A missing source: no package is made where there was none.
  real().delete_file(package().c_str());
  real().delete_file(config().c_str());
  EXPECT_FALSE(config::KVSIO_MakeXMLPak(kOwner));
  EXPECT_TRUE(menu_names().empty());
  EXPECT_TRUE(ui_.boxes().empty());
}

// A reader that has the old package open holds the move up for a while: it is tried again,
// and the package goes into place once the reader lets go; a reader that never does fails it.
TEST_F(MenuFolderTest, AReplacementHeldUpByAReaderIsTriedAgain) {
  write(config(), "<VantoraConfig/>");
  struct Case {
    const char* name;
    long error;
    int failing;  // the replacements that fail before one may succeed
    bool packed;
    std::size_t replacements;
  } cases[] = {
      {"sharing violation, then free", err::kSharingViolation, 3, true, 4},
      {"access denied, then free", err::kAccessDenied, 1, true, 2},
      {"held for good", err::kAccessDenied, 20, false, 11},
      {"another error: no retry", err::kPathNotFound, 20, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(package(), "earlier");
    files_.clear_faults();
    files_.clear_calls();
    // The first `failing` replacements fail, one fault for each.
    for (int k = 1; k <= c.failing; ++k)
      files_.fail(FileOp::kReplace, package(), c.error).on_call(k);
    const std::uint64_t slept = clock_.slept();
    EXPECT_EQ(config::KVSIO_MakeXMLPak(kOwner), c.packed);
    EXPECT_EQ(files_.paths(FileOp::kReplace).size(), c.replacements);
    EXPECT_EQ(read(package()) == "earlier", !c.packed);
    EXPECT_EQ(clock_.slept() - slept, 50u * (c.replacements - 1));
  }
}

// Two packings at one time: the staged file of the other is left alone, this one stages beside
// it, and a failure removes only what this call made. The other call is still writing its file,
// so it holds it open and its delete is refused (as Windows refuses it).
TEST_F(MenuFolderTest, AStagedFileOfAnotherCallIsNeverTakenOver) {
  write(config(), "<VantoraConfig/>");
  ASSERT_TRUE(config::KVSIO_MakeXMLPak(kOwner));
  const std::string theirs = files_.paths(FileOp::kWriteNew).at(0);
  const std::string their_bytes = "another packing, half written";
  write(theirs, their_bytes);

  for (bool replace_fails : {true, false}) {
    SCOPED_TRACE(replace_fails ? "the move fails" : "the move succeeds");
    files_.clear_calls();
    files_.clear_faults();
    files_.fail(FileOp::kDelete, theirs, err::kSharingViolation);
    if (replace_fails) files_.fail(FileOp::kReplace, package(), err::kAccessDenied);
    EXPECT_EQ(config::KVSIO_MakeXMLPak(kOwner), !replace_fails);
    EXPECT_EQ(read(theirs), their_bytes);
    std::vector<std::string> deleted = files_.succeeded(FileOp::kDelete);
    std::vector<std::string> staged = files_.succeeded(FileOp::kWriteNew);
    ASSERT_EQ(staged.size(), 1u);
    EXPECT_NE(staged[0], theirs);
    EXPECT_EQ(deleted, replace_fails ? staged : std::vector<std::string>{});
    EXPECT_EQ(menu_names(), (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak",
                                                      theirs.substr(menu().size() + 1)}));
  }
  EXPECT_EQ(read(package()), BuildConfigPak("<VantoraConfig/>", clock_.system_file_time()));
}

// The method as the page calls it: the missing-drive message is owned by the control's window.
TEST_F(MenuFolderTest, TheControlsMethodShowsTheMessageOnItsWindow) {
  const MethodEntry* pak = FindMethodById(13);
  ASSERT_NE(pak, nullptr);
  test::FakeControlHost host(kOwner);
  ctrl().set_host(&host);
  write(config(), "<VantoraConfig/>");
  EXPECT_TRUE(pak->body(ctrl(), nullptr).flag);
  EXPECT_TRUE(ui_.boxes().empty());
  registry_.remove_value(kQel, "RegDrive");
  EXPECT_FALSE(pak->body(ctrl(), nullptr).flag);
  expect_no_drive_message();
  ctrl().set_host(nullptr);
}

// --- the view records -------------------------------------------------------------------------

const char kViews[] =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
    "<VantoraConfig><VantoraAttr>"
    "<ViewInfo ViewName=\"网络游戏\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"D:/Games/网游\" "
    "ViewSortIndex=\"3\" ViewSort=\"-2\" ViewIconIndex=\"17\"/>"
    "<ViewInfo ViewName=\"网络游戏\" ViewAssociateCheck=\"0\" ViewAssociatePath=\"second\"/>"
    "<ViewInfo ViewName=\"RPG\" ViewAssociateCheck=\"abc\"/>"
    "<ViewInfo ViewName=\"Tools/淺\" ViewIconIndex=\"4\"/>"
    "<ViewInfo ViewName=\"Wide\" ViewAssociateCheck=\"4294967297\" ViewSortIndex=\"3000000000\" "
    "ViewSort=\"-3000000000\" ViewIconIndex=\"2147483647\"/>"
    "</VantoraAttr></VantoraConfig>";

TEST_F(MenuFolderTest, AViewIsReadFromTheFirstElementOfItsName) {
  write(config(), kViews);
  VIEWINFO info;
  ASSERT_TRUE(LoadViewInfo("网络游戏", info, kOwner));
  EXPECT_EQ(info.ViewName, "网络游戏");
  EXPECT_EQ(info.ViewAssociateCheck, 1);
  EXPECT_EQ(info.ViewAssociatePath, "D:/Games/网游");
  EXPECT_EQ(info.ViewSortIndex, 3);
  EXPECT_EQ(info.ViewSort, -2);
  EXPECT_EQ(info.ViewIconIndex, 17);
}

TEST_F(MenuFolderTest, NumbersBeyond32BitsReadAsTheNearestThatFits) {
  write(config(), kViews);
  VIEWINFO info;
  ASSERT_TRUE(LoadViewInfo("Wide", info, kOwner));
  EXPECT_EQ(info.ViewAssociateCheck, INT32_MAX) << "not bound: 2^32 + 1 is no 1";
  EXPECT_EQ(info.ViewSortIndex, INT32_MAX);
  EXPECT_EQ(info.ViewSort, INT32_MIN);
  EXPECT_EQ(info.ViewIconIndex, INT32_MAX);
}

TEST_F(MenuFolderTest, NamesAreMatchedAsSearchValuesAndMissingAttributesKeepTheirFields) {
  write(config(), kViews);
  struct Case {
    const char* name;
    const char* view;
    const char* found_name;
    long check;
    long icon;
    const char* path;
  } cases[] = {
      {"text that is not a number reads 0", "RPG", "RPG", 0, -1, "kept"},
      {"trailing blanks dropped", "RPG  ", "RPG", 0, -1, "kept"},
      {"a backslash finds a slash, after a GBK trail byte too", "Tools\\淺", "Tools/淺", -1, 4,
       "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWINFO info;
    info.ViewAssociateCheck = -1;
    info.ViewIconIndex = -1;
    info.ViewAssociatePath = "kept";
    ASSERT_TRUE(LoadViewInfo(c.view, info, kOwner));
    EXPECT_EQ(info.ViewName, c.found_name);
    EXPECT_EQ(info.ViewAssociateCheck, c.check);
    EXPECT_EQ(info.ViewIconIndex, c.icon);
    EXPECT_EQ(info.ViewAssociatePath, c.path);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// A DTD whose entity of 100 KB the clicked view uses 20,000 times: 2 GB if it were expanded.
TEST_F(MenuFolderTest, AViewFileWithADtdIsNotValidXml) {
  struct Case {
    const char* name;
    std::string contents;
  } cases[] = {
      {"entities that blow up",
       test::entity_blow_up("VantoraConfig",
                            "<VantoraConfig><VantoraAttr><ViewInfo ViewName=\"RPG\" "
                            "ViewAssociateCheck=\"1\" ViewAssociatePath=\"",
                            "\"/></VantoraAttr></VantoraConfig>")},
      {"a DTD the file is valid against",
       "<!DOCTYPE VantoraConfig [<!ELEMENT VantoraConfig (VantoraAttr)>"
       "<!ELEMENT VantoraAttr (ViewInfo*)><!ELEMENT ViewInfo EMPTY>"
       "<!ATTLIST ViewInfo ViewName CDATA #REQUIRED ViewAssociatePath CDATA #IMPLIED>"
       "<!ENTITY p \"D:/Games\">]><VantoraConfig><VantoraAttr>"
       "<ViewInfo ViewName=\"RPG\" ViewAssociatePath=\"&p;\"/></VantoraAttr></VantoraConfig>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(config(), c.contents);
    VIEWINFO info;
    EXPECT_FALSE(LoadViewInfo("RPG", info, kOwner));
    EXPECT_EQ(info.ViewAssociatePath, "");
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(MenuFolderTest, NoViewLeavesTheRecordAsItWas) {
  struct Case {
    const char* name;
    const char* contents;  // null: no file
    const char* view;
    bool touches_disk;
  } cases[] = {
      {"empty name", kViews, "", false},
      {"unknown view", kViews, "Sports", true},
      {"no file", nullptr, "RPG", true},
      {"not XML", "<VantoraConfig><VantoraAttr>", "RPG", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    real().delete_file(config().c_str());
    if (c.contents) write(config(), c.contents);
    files_.clear_calls();
    VIEWINFO info;
    info.ViewName = "before";
    EXPECT_FALSE(LoadViewInfo(c.view, info, kOwner));
    EXPECT_EQ(info.ViewName, "before");
    EXPECT_EQ(info.ViewAssociateCheck, 0);
    if (!c.touches_disk) {
      EXPECT_TRUE(files_.calls().empty());
    }
  }
  EXPECT_TRUE(ui_.boxes().empty());
  registry_.remove_value(kQel, "RegDrive");
  VIEWINFO info;
  EXPECT_FALSE(LoadViewInfo("RPG", info, kOwner));
  expect_no_drive_message();
}

}  // namespace
}  // namespace vx
