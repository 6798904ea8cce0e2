// Lines of `VantoraAdmin check` about the icons the menu will show: the programs of a bound
// folder that get the shell's icon, and icon folders that no view of the view file owns.
#pragma once

#include <string>
#include <vector>

#include "admin/check_report.h"
#include "catalogue/category_sync.h"

namespace vx::admin {

// A warning naming the programs of the view's bound folder whose icon would be the shell's
// (decided as the extraction decides, shortcuts resolved first, nothing written): no icon
// group of their own, no program at all, or a shortcut that cannot be read. Nothing when every
// program has its own icon. `programs` are the folder's, as the plan (or, where the plan did not
// list them, check itself) listed them: the folder is not listed again.
void CheckShellIcons(Report& r, const std::string& view, const std::string& folder,
                     const std::vector<std::string>& programs);

// A warning for each folder under an icon root (the shared one on the network drive, "shared",
// or the local one beside the program, "local") that is neither the icon folder of one of the
// views nor a folder above one: what a view removed from the view file or renamed left behind,
// with its size. A root that does not exist gives nothing.
void CheckLeftoverIcons(Report& r, const char* kind, const std::string& root,
                        const std::vector<std::string>& views);

}  // namespace vx::admin
