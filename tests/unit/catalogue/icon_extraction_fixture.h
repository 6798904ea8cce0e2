// The fixture of the icon extraction's tests: a temporary folder for programs and icons, and
// the doubles of the message boxes, the shell and the output files, so that each route of the
// extraction shows in the written file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/icon_extract.h"
#include "doubles/fake_shell.h"
#include "doubles/fake_ui.h"
#include "doubles/faulty_output_files.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "support/temp_folder.h"
#include "unit/catalogue/pe_builder.h"

namespace vx::test {

// The target's program-resources port, counting the modules loaded and unloaded through it; a
// test may look at each program once it is loaded.
class WatchedResources : public ResourcePort {
 public:
  ResourceModule load_data_file(const char* path) override {
    ResourceModule m = real_->load_data_file(path);
    if (m) {
      ++loads;
      loaded(path);
    }
    return m;
  }
  void unload(ResourceModule module) override {
    ++unloads;
    real_->unload(module);
  }
  bool enum_names(ResourceModule module, ResourceType type,
                  const std::function<bool(const ResourceName&)>& visit) override {
    return real_->enum_names(module, type, visit);
  }
  bool find(ResourceModule module, ResourceType type, const ResourceName& name,
            std::string_view* bytes) override {
    return real_->find(module, type, name, bytes);
  }
  int loads = 0, unloads = 0;

 protected:
  virtual void loaded(const char* /*path*/) {}

 private:
  ResourcePort* real_ = native_platform().resources;
};

class IconExtractionTest : public ::testing::Test {
 protected:
  IconExtractionTest() : scope_(ports()) {}

  Platform ports() {
    Platform p;
    p.ui = &ui_;
    p.shell = &shell_;
    p.output_files = &output_;
    return p;
  }
  std::string path(const std::string& name) const { return folder_.path() + name; }
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(platform().files->write_file(path(name).c_str(), bytes), 0);
  }
  void write_program(const std::string& name, const std::vector<PeResource>& resources) {
    write(name, BuildPeImage(resources).bytes);
  }
  std::string read(const std::string& name) {
    std::string bytes;
    return platform().files->read_file(path(name).c_str(), &bytes) == 0 ? bytes : "(missing)";
  }
  bool extract(const std::string& source, const std::string& target = "out.ico") {
    return ExtractIconToFile(path(source).c_str(), path(target).c_str(), 0x1234);
  }
  // The file the shell double's icon gives (FakeShell::solid of that value).
  static std::string shell_icon(unsigned char value) {
    return IconFileFromPixels(FakeShell::solid(value));
  }

  TempFolder folder_;
  FakeUi ui_;
  FakeShell shell_;
  FaultyOutputFiles output_;
  ScopedPlatform scope_;
};

}  // namespace vx::test
