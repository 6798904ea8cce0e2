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
// IsDefault is 1 and whose File_Name stays inside the folder. A File_Name may name a file in a
// sub-folder; it comes back as Windows reads it, written with backslashes, each name without
// trailing dots and blanks ("sub/Night.xml" gives "sub\Night.xml"). One that could lead out of
// the folder (a drive or ':', a leading separator, a "." or ".." name, an empty name, a device)
// is not taken, as if it were missing. Empty when no name could be determined. The dispatcher
// file stays loaded in the process's BXMLFacade.
std::string GetActiveConfigName(std::string_view folder);

}  // namespace vx
