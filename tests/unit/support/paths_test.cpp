// Paths between the host and the Windows side, and temporary folders that leave nothing behind.
#include "support/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "support/test_drive.h"

namespace vx::test {
namespace {

TEST(TestPaths, HostPathsAreOnDriveZ) {
  struct {
    std::string host, windows;
  } cases[] = {
      {"/", "Z:\\"},
      {"/tmp/vx/a.xml", "Z:\\tmp\\vx\\a.xml"},
      // '/' is never a trail byte: 淺 (9C 5C) stays as it is.
      {"/tmp/\x9C\x5C/a", "Z:\\tmp\\\x9C\x5C\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_path(c.host), c.windows) << c.host;
  // Under Wine the folder must be there: Wine names only paths whose folder exists.
  EXPECT_EQ(host_path(windows_path(VX_BINARY_DIR)), VX_BINARY_DIR);
}

TEST(TestPaths, ATempFolderIsFreshAndGoesWithEverythingInIt) {
  FilePort* files = platform().files;
  std::string path, host;
  {
    TempFolder folder;
    path = folder.path();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(path.back(), '\\');
    EXPECT_EQ(host_path(path.substr(0, path.size() - 1)), folder.host());
    std::vector<DirEntry> entries;
    files->find((path + "*").c_str(), &entries);
    for (const DirEntry& e : entries) EXPECT_TRUE(e.name == "." || e.name == "..") << e.name;

    TempFolder other;
    EXPECT_NE(other.path(), path);

    // Nested content, a GBK name among it where the host can store one.
    ASSERT_EQ(files->create_directory((path + "sub").c_str()), 0);
    ASSERT_EQ(files->write_file((path + "sub\\a.ico").c_str(), "x"), 0);
    if (files->create_directory((path + "\xD3\xCE\xCF\xB7").c_str()) == 0) {
      ASSERT_EQ(files->write_file((path + "\xD3\xCE\xCF\xB7\\\x9C\x5C.ico").c_str(), "x"), 0);
    }
  }
  EXPECT_EQ(files->attributes(path.c_str()), fattr::kInvalid) << path;
}

TEST(TestPaths, ATestDriveGoesWithPathsOnlyItsLetterCanName) {
  // Through the drive's letter the folder and the file in it fit in MAX_PATH; through the
  // temporary folder's own path they do not.
  FilePort* files = platform().files;
  std::string path;
  {
    TestDrive drive;
    ASSERT_TRUE(drive.ready()) << drive.error();
    path = drive.folder().path();
    path.pop_back();
    const std::string folder = drive.root() + std::string(250, 'd');
    const std::string file = folder + "\\R.ico";
    ASSERT_EQ(file.size(), 259u);
    ASSERT_EQ(files->create_directory(folder.c_str()), 0);
    ASSERT_EQ(files->write_file(file.c_str(), "x"), 0);
  }
  EXPECT_EQ(files->attributes(path.c_str()), fattr::kInvalid) << path;
}

}  // namespace
}  // namespace vx::test
