// The top pane's category tabs: a click brings the category's icon folders up to date, tells
// the local manager about it and answers the names of the category's icons as a star list.
#pragma once

#include <string>

#include "platform/ui.h"

namespace vx::catalogue {

// The base name of every entry of the pattern's enumeration, in its order, each followed by
// '*'; names beginning with '.' are left out. A pattern that does not fit a 260-byte path
// buffer, or an enumeration that cannot start, gives "" and the debug text `nothing_found`.
std::string ListIconNames(const std::string& pattern, const char* nothing_found);

// Client page: the category's icons in the install root's "gamemenu\Icon\" folder, after the
// synchronisation and client command 3 (not debounced).
std::string KVCIO_TopPaneClick(const char* lpLableName, WindowHandle owner);

// Administrator's page: the category's icons in the shared icon folder under the network drive
// root, after the synchronisation and server command 19 (not debounced).
std::string KVSIO_TopPaneClick(const char* lpName, WindowHandle owner);

}  // namespace vx::catalogue
