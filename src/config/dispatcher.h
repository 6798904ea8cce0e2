// The dispatcher configuration file "DispatherConfig.xml" of a menu folder: whether the choice
// among the folder's configuration files is active, and which file is the default.
#pragma once

#include <string>
#include <string_view>

namespace vx {

extern const char kDispatcherFile[];

// The path, relative to `folder`, of the configuration file to use, from the dispatcher file at
// `folder` followed directly by "DispatherConfig.xml" (the callers' folders end in a
// backslash; an empty folder means the current folder). "VantoraConfig.xml" when the choice is
// not active (IsActiveArea 0 in 16 bits), else the File_Name of the last leaf Info whose
// IsDefault is 1 and whose File_Name names a file inside the folder. A File_Name is taken as
// Windows resolves it inside the folder and comes back written with backslashes: a file of a
// sub-folder, empty and "." levels dropped, ".." taking back the level before it, each name
// without trailing dots and blanks ("./sub//a/../Night.xml" gives "sub\Night.xml"). One that
// leads out of the folder (a ".." past it, a drive or ':'), names a device, holds a character no
// file name can (wildcards, '"', '<', '>', '|'), or makes with the folder a path longer than a
// path buffer holds, is not taken, as if it were missing. Empty when no name could be
// determined. The dispatcher file stays loaded in the process's BXMLFacade.
std::string GetActiveConfigName(std::string_view folder);

}  // namespace vx
