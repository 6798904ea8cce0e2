// The target of a shell shortcut (.lnk) in a category's program folder.
#pragma once

#include <string>

namespace vx {

// The target path of a shortcut; any path whose last three characters are not "lnk" (in any
// letter case) comes back unchanged; a null or empty path, or a shortcut that cannot be
// read, gives the empty string. COM is initialised by the caller.
std::string ResolveShortcut(const char* lpPath);

}  // namespace vx
