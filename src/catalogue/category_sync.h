// The icon folders of a category kept in step with the category's program folder: one icon per
// program (.exe or .lnk) in the shared icon folder on the network drive, and a copy of each
// shared icon in the local icon folder beside the module.
#pragma once

#include <string_view>

#include "platform/ui.h"

namespace vx {

// The caption of the synchronisation's own message.
extern const char kCatalogueCaption[];

// The category name as its icon folders are named: without trailing blanks, as the view is
// looked up. Windows drops a trailing blank of a path's last component only, so "Icon\RPG \"
// would lead nowhere once a file name follows.
std::string_view CategoryFolderName(std::string_view name);

// Whether a category name (taken as CategoryFolderName gives it) may become part of the icon folder
// paths: a name that is empty, begins with '\' or '/', holds a ':' (a drive, or a stream of a file)
// or has a ".." component (also as Windows reads it with trailing dots and blanks, such as ".. " or
// "...") would lead outside the icon folders and is refused. Inner separators stay allowed, for
// nested categories such as "Net\RPG".
bool IsCategoryNameAllowed(std::string_view name);

// Brings the shared and the local icon folder of the category in line with the program folder
// its view is bound to, in four passes: icons made for programs without one in the shared
// folder, shared icons of programs that are gone removed, shared icons the local folder lacks
// copied, local icons without a shared counterpart removed. Returns at once, touching nothing,
// for a refused name, a view that is not found or not bound to a folder, or an icon folder that
// cannot be made. Messages are owned by `owner`.
void SyncCategoryIcons(const char* lpCategory, WindowHandle owner);

}  // namespace vx
