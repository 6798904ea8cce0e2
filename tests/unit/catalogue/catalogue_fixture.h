// A café on the test drive for the catalogue's tests: the network drive's menu folder (Qel's
// RegDrive is the test drive), the install root with the module's gamemenu folder, a program
// folder, and the view file that binds categories to program folders. Programs are small PE
// images whose one icon image is filled with a value of the test's choosing; shortcuts resolve
// through the shell double.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/icon_extract.h"
#include "doubles/fake_modules.h"
#include "doubles/fake_shell.h"
#include "paths/path_helper.h"
#include "platform/com.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/control_fixture.h"
#include "support/paths.h"
#include "support/temp_folder.h"
#include "support/test_drive.h"
#include "support/xml_escape.h"
#include "unit/catalogue/pe_builder.h"

namespace vx::test {

class CatalogueTest : public ControlTest {
 protected:
  static constexpr WindowHandle kOwner = 0x4242;
  static constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";

  struct View {
    std::string name;
    std::string check;  // the attribute's text; empty: no attribute
    std::string path;
  };

  void SetUp() override {
    // The XML library needs the real COM of the thread (MSXML under Wine).
    com_initialized_ = native_platform().com->initialize_apartment() >= 0;
    ASSERT_TRUE(drive_.ready()) << drive_.error();
    ASSERT_FALSE(scratch_.path().empty());
    registry_.set_string(kQel, "RegDrive", std::string(1, drive_.letter()));
    registry_.set_string(kQel, "AppPath", root() + "Menu");
    for (const char* f :
         {"QelDir", "QelDir\\HalvMenu", "Menu", "Menu\\gamemenu", "Games", "Games\\RPG"})
      ASSERT_EQ(real().create_directory((root() + f).c_str()), 0) << f;
    modules_.set_own_module_path(root() + "Menu\\gamemenu\\VantoraOcx.ocx");
    // Written with slashes, as the administrator's tool may store it.
    views({{"RPG", "1", root() + "Games/RPG"}});
  }

  void TearDown() override {
    ControlTest::TearDown();
    if (com_initialized_) native_platform().com->uninitialize();
  }

  FilePort& real() { return *native_platform().files; }
  std::string root() const { return drive_.root(); }
  std::string programs() const { return root() + "Games\\RPG"; }
  std::string shared(const std::string& category = "RPG") const {
    return root() + "QelDir\\HalvMenu\\Icon\\" + category;
  }
  std::string local(const std::string& category = "RPG") const {
    return root() + "Menu\\gamemenu\\Icon\\" + category;
  }
  static std::string in(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
  }

  void write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(real().write_file(path.c_str(), bytes), 0) << path;
  }
  std::string read(const std::string& path) {
    std::string bytes;
    return real().read_file(path.c_str(), &bytes) == 0 ? bytes : "(missing)";
  }
  // The names in a folder in the file system's order, "." and ".." left out.
  std::vector<std::string> names(const std::string& folder) { return test::names_in(folder); }
  bool exists(const std::string& path) {
    return real().attributes(path.c_str()) != fattr::kInvalid;
  }

  // A program whose icon image is filled with `fill` (1 to 255).
  static std::string program_image(unsigned char fill) {
    return BuildPeImage(IconGroupResources(1, {{32, 8, fill}})).bytes;
  }
  void add_program(const std::string& name, unsigned char fill, const std::string& folder = {}) {
    write(in(folder.empty() ? programs() : folder, name), program_image(fill));
  }
  // The icon file made for a program of that fill, extracted on its own.
  std::string icon(unsigned char fill) {
    const std::string source = scratch_.path() + "p" + std::to_string(fill) + ".exe";
    const std::string target = scratch_.path() + "p" + std::to_string(fill) + ".ico";
    EXPECT_EQ(real().write_file(source.c_str(), program_image(fill)), 0);
    EXPECT_TRUE(ExtractIconToFile(source.c_str(), target.c_str()));
    return read(target);
  }

  // The view file with one ViewInfo per view, in order.
  void views(const std::vector<View>& list) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig><VantoraAttr>";
    for (const View& v : list) {
      xml += "<ViewInfo ViewName=\"" + escaped(v.name) + "\"";
      if (!v.check.empty()) xml += " ViewAssociateCheck=\"" + v.check + "\"";
      xml += " ViewAssociatePath=\"" + escaped(v.path) + "\"/>";
    }
    xml += "</VantoraAttr></VantoraConfig>";
    write(root() + "QelDir\\HalvMenu\\VantoraConfig.xml", xml);
  }
  static std::string escaped(const std::string& text) { return xml_attribute_text(text); }

  FakeModules modules_;
  FakeShell shell_;
  TestDrive drive_;
  TempFolder scratch_;

 private:
  Platform with_doubles() {
    Platform p = platform();
    p.modules = &modules_;
    p.shell = &shell_;
    return p;
  }
  ScopedPlatform doubles_{with_doubles()};
  bool com_initialized_ = false;
};

}  // namespace vx::test
