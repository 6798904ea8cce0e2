// The program launcher of the control: starts a local program and tells the user why it did
// not start.
#include <string>

#include "config/menu_files.h"
#include "control/VantoraOcxCtrl.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/processes.h"

namespace vx {

bool CVantoraOcxCtrl::LaunchProgram(std::string exePath, std::string workDir) {
  if (exePath.empty() || workDir.empty()) return false;
  const Platform& ports = platform();
  if (ports.files->attributes(exePath.c_str()) == fattr::kInvalid) {
    const std::string text = exePath + " 不存在";
    ports.ui->message_box(owner_window(), text.c_str(), kMenuCaption, mb::kIconWarning);
    return false;
  }
  // The path is the program and, quoted, the whole command line: the child's own reading of
  // its command line finds the same program when the path has blanks.
  const std::string commandLine = "\"" + exePath + "\"";
  const long rc =
      ports.processes->create_process(exePath.c_str(), commandLine.c_str(), workDir.c_str());
  if (rc == 0) return true;
  const std::string text = ports.processes->error_text(rc);
  if (!text.empty())
    ports.ui->message_box(owner_window(), text.c_str(), kMenuCaption, mb::kIconInformation);
  return false;
}

}  // namespace vx
