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

// The menu folder: the network drive root joined with "HalvMenu\". When the root cannot be
// found, shows the missing-drive message on the owner window and answers false.
bool MenuFolder(WindowHandle owner, std::string* folder);

// A file of the menu folder: the folder joined with the name.
std::string MenuFile(const std::string& folder, const char* file_name);

// The view configuration file and its package.
extern const char kViewConfigFile[];
extern const char kViewConfigPackage[];

}  // namespace vx
