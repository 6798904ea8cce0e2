// Where the menu's configuration files are: the folder "HalvMenu\" under the network drive
// root.
#pragma once

#include <string>

#include "platform/ui.h"

namespace vx {

// The shown text when the network drive root cannot be found.
extern const char kNoNetDriveMessage[];
// The caption of the control's own messages.
extern const char kMenuCaption[];

// The full path of a file of the menu folder: the network drive root joined with "HalvMenu\"
// and the file name. When the root cannot be found, shows the missing-drive message on the
// owner window and answers false.
bool MenuFilePath(const char* file_name, WindowHandle owner, std::string* path);

}  // namespace vx
