// The module port of the target: a module is found where the installed file port says its path
// leads, so it loads from any drive that port knows.
#include "platform/modules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/faulty_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/paths.h"
#include "support/test_drive.h"

namespace vx {
namespace {

using test::FileOp;
using Answer = int (*)();

// Loads a real DLL through the native module port while the file port is a double: files_ copies
// the DLL to the test drive, and ports_ installs files_ so that load asks it for the path.
class ModulePortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    ASSERT_EQ(files_.copy_file(test::windows_path(VX_TEST_MODULE).c_str(), module_.c_str(), true),
              0);
    // Forgets the copy, so the calls a test checks are those that load made.
    files_.clear_calls();
  }

  test::TestDrive drive_;
  // Built from drive_, and ports_ below takes the address of files_, so the order of these members
  // matters.
  const std::string module_ = drive_.root() + "vx_test_module.dll";
  test::FaultyFiles files_;
  ScopedPlatform ports_{Platform{.files = &files_}};
  ModulePort* modules_ = native_platform().modules;
};

TEST_F(ModulePortTest, AModuleOnAMappedDriveLoadsThroughTheInstalledFilePort) {
  const ModuleHandle module = modules_->load(module_.c_str());
  ASSERT_NE(module, 0u) << module_ << ": error " << modules_->last_error();
  EXPECT_EQ(files_.paths(FileOp::kLoaderPath), std::vector<std::string>{module_});
  auto answer = reinterpret_cast<Answer>(modules_->find_export(module, "vx_test_module_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(modules_->find_export(module, "vx_no_such_export"), nullptr);
  modules_->unload(module);
}

TEST_F(ModulePortTest, APathTheFilePortCannotResolveFailsTheLoadWithItsError) {
  for (long error : {err::kAccessDenied, err::kPathNotFound, err::kBadNetPath}) {
    // Drops the fault of the round before, so each round meets its own error.
    files_.clear_faults();
    files_.fail(FileOp::kLoaderPath, module_, error);
    EXPECT_EQ(modules_->load(module_.c_str()), 0u) << error;
    EXPECT_EQ(modules_->last_error(), error);
  }
}

TEST_F(ModulePortTest, AModuleThatIsNotThereFailsAsTheWindowsLoaderDoes) {
  // Keeps the folder up to its last backslash, so only the file is missing: the path resolves and
  // the error is the loader's kModNotFound.
  const std::string missing = module_.substr(0, module_.rfind('\\') + 1) + "VantoraS.dll";
  EXPECT_EQ(modules_->load(missing.c_str()), 0u);
  EXPECT_EQ(modules_->last_error(), err::kModNotFound);
}

}  // namespace
}  // namespace vx
