// The icon folders of a category kept in step with the category's program folder: one icon per
// program (.exe or .lnk) in the shared icon folder on the network drive, and a copy of each
// shared icon in the local icon folder beside the module.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui.h"

namespace vx {

// The caption of the synchronisation's own message.
extern const char kCatalogueCaption[];

// The category name as its icon folders are named, inside the icon folders: '/' and '\'
// both separate the levels of a nested category (the view file stores "Net/RPG", a page may
// click "Net\RPG"), each level is named as Windows makes the folder, without its trailing dots
// and blanks ("RPG.", "RPG " and "RPG. ." give RPG), and the result is written with '\'. Empty
// for a name that is refused: one that is empty, begins with a separator, holds a ':' (a drive,
// or a stream of a file), or has a level that is empty, "." or ".." (also as Windows reads it,
// such as ".. " or "..."), or a device name; such a name would lead outside the icon folders or
// into another category's.
std::string CategoryFolderName(std::string_view name);

// Whether a category name may become part of the icon folder paths: CategoryFolderName gives
// it a folder.
bool IsCategoryNameAllowed(std::string_view name);

// Brings the shared and the local icon folder of the category in line with the program folder
// its view is bound to, in four passes: icons made for programs without one in the shared
// folder, shared icons of programs that are gone removed, shared icons the local folder lacks
// copied, local icons without a shared counterpart removed. Returns at once, touching nothing,
// for a refused name, a view that is not found or not bound to a folder, or an icon folder that
// cannot be made. Messages are owned by `owner`.
void SyncCategoryIcons(const char* lpCategory, WindowHandle owner);

}  // namespace vx
