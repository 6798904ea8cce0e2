// The configuration package against the real files of a mapped drive, with other handles open
// on the view file and on the package: the source is read denying writers, so a file another
// program has open for writing is not packed, and a package that another program holds open
// cannot be replaced and stays as it was; a staged file that another packing still writes
// cannot be deleted and stays. The registry and the message boxes are doubles; the files are
// real.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "config/config_pak.h"
#include "doubles/fake_registry.h"
#include "doubles/fake_ui.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/win32/handles.h"
#include "support/test_drive.h"

namespace vx {
namespace {

constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";

class PackageSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));
    ASSERT_TRUE(CreateDirectoryA((drive_.root() + "QelDir").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(menu().c_str(), nullptr));
    write(config(), "<VantoraConfig/>");
    write(package(), earlier_);
  }

  FilePort& files() { return *native_platform().files; }
  std::string menu() const { return drive_.root() + "QelDir\\HalvMenu"; }
  std::string config() const { return menu() + "\\VantoraConfig.xml"; }
  std::string package() const { return menu() + "\\VantoraConfig_XML.pak"; }
  void write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(files().write_file(path.c_str(), bytes), 0) << path;
  }
  std::string read(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(files().read_file(path.c_str(), &bytes), 0) << path;
    return bytes;
  }
  // Another program's handle on a file.
  static win32::Handle open(const std::string& path, DWORD access, DWORD share) {
    return win32::Handle(
        CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
  }
  std::vector<std::string> menu_names() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((menu() + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = data.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &data));
    FindClose(h);
    return names;
  }
  const std::vector<std::string> kBoth{"VantoraConfig.xml", "VantoraConfig_XML.pak"};

  test::TestDrive drive_;
  test::FakeRegistry registry_;
  test::FakeUi ui_;
  ScopedPlatform ports_{Platform{.registry = &registry_, .ui = &ui_}};
  const std::string earlier_ = BuildConfigPak("<earlier/>", 1);
};

TEST_F(PackageSharingTest, AViewFileOpenForWritingIsNotPackedAndTheEarlierPackageStays) {
  {
    win32::Handle writer = open(config(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.valid()) << GetLastError();
    std::string bytes;
    EXPECT_EQ(files().read_file_denying_writers(config().c_str(), &bytes), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(files().read_file(config().c_str(), &bytes), 0) << "a plain read shares the file";
    EXPECT_FALSE(config::KVSIO_MakeXMLPak(0));
    EXPECT_EQ(read(package()), earlier_);
    EXPECT_EQ(menu_names(), kBoth);
  }
  // Once the writer has closed it, the file is packed.
  EXPECT_TRUE(config::KVSIO_MakeXMLPak(0));
  EXPECT_EQ(read(package()).substr(24), "<VantoraConfig/>");
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(PackageSharingTest, ReadersOfTheViewFileDoNotStopThePacking) {
  for (DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    win32::Handle reader = open(config(), GENERIC_READ, share);
    ASSERT_TRUE(reader.valid()) << GetLastError();
    write(package(), earlier_);
    EXPECT_TRUE(config::KVSIO_MakeXMLPak(0));
    EXPECT_EQ(read(package()).substr(24), "<VantoraConfig/>");
  }
}

// A program that has the package open, whatever it shares, keeps it from being replaced: the
// packing fails, the earlier package stays and the staged one is removed.
TEST_F(PackageSharingTest, APackageHeldOpenIsLeftAsItWas) {
  for (DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE},
                      DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE(share);
    {
      win32::Handle reader = open(package(), GENERIC_READ, share);
      ASSERT_TRUE(reader.valid()) << GetLastError();
      EXPECT_FALSE(config::KVSIO_MakeXMLPak(0));
      EXPECT_EQ(menu_names(), kBoth) << "the staged package is removed";
      const std::string staged = menu() + "\\staged";
      write(staged, "staged");
      EXPECT_EQ(files().replace_file(staged.c_str(), package().c_str()), ERROR_ACCESS_DENIED);
      ASSERT_EQ(files().delete_file(staged.c_str()), 0);
    }
    EXPECT_EQ(read(package()), earlier_);
  }
  EXPECT_TRUE(config::KVSIO_MakeXMLPak(0));
  EXPECT_EQ(read(package()).substr(24), "<VantoraConfig/>");
}

// Another packing that is still writing its staged file holds it open without delete sharing
// (as the file port's new-file write does, sharing nothing): the real delete is refused, so the
// file stays while this packing goes on; once that writer has closed it (or was killed), the
// next packing removes it.
TEST_F(PackageSharingTest, AStagedFileAnotherPackingStillWritesStays) {
  const std::string staged = package() + ".0001E240.0.tmp";
  for (DWORD share :
       {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    {
      win32::Handle writer(CreateFileA(staged.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(writer.valid()) << GetLastError();
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(writer.get(), "half", 4, &written, nullptr));
      EXPECT_FALSE(DeleteFileA(staged.c_str()));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      EXPECT_TRUE(config::KVSIO_MakeXMLPak(0));
      EXPECT_EQ(read(package()).substr(24), "<VantoraConfig/>");
      EXPECT_EQ(menu_names(),
                (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak",
                                          "VantoraConfig_XML.pak.0001E240.0.tmp"}));
    }
    EXPECT_EQ(read(staged), "half");
    EXPECT_TRUE(config::KVSIO_MakeXMLPak(0));
    EXPECT_EQ(menu_names(), kBoth);
  }
}

}  // namespace
}  // namespace vx
