// Real folders for the readers of menu files: a temporary folder made once per process, with
// drive letters mapped to folders inside it through the POSIX file port, removed at the end
// (also when a failed check aborts the run).
#pragma once

#include <cstdint>
#include <string>

#include "common/check.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/posix/files.h"
#include "platform/ui.h"
#include "support/temp_folder.h"

namespace vx::fuzz {

// Message boxes and debugger output of the readers, counted and dropped: a long run would
// otherwise fill the error output, or the memory of a recording double.
class QuietUi final : public UserInterfacePort {
 public:
  int message_box(WindowHandle, const char*, const char*, std::uint32_t) override {
    ++boxes;
    return 0;
  }
  void debug_output(const char*) override {}
  long boxes = 0;
};

class MenuFolders {
 public:
  MenuFolders() {
    if (folder_.path().empty() || !removed_.arm(folder_.host())) fail("no temporary folder");
  }
  // The Windows path of the temporary folder, ending in a backslash.
  const std::string& path() const { return folder_.path(); }
  // Maps the letter to a new folder `name` inside the temporary one; "X:\".
  std::string map_drive(char letter, const std::string& name) {
    const std::string host = folder_.host() + "/" + name;
    if (platform().files->create_directory((folder_.path() + name).c_str()) != 0)
      fail("no drive folder");
    posix::files().map_drive(letter, host);
    return std::string(1, letter) + ":\\";
  }
  static void write(const std::string& path, const std::string& bytes) {
    if (platform().files->write_file(path.c_str(), bytes) != 0) fail("a file could not be written");
  }

 private:
  test::TempFolder folder_;
  test::RemovedOnSignal removed_;
};

}  // namespace vx::fuzz
