// The view configuration file "VantoraConfig.xml" of the menu folder, as the control reads it:
// one ViewInfo element per view under VantoraConfig/VantoraAttr.
#pragma once

#include <string>

#include "platform/ui.h"

namespace vx {

struct VIEWINFO {
  std::string ViewName;
  long ViewAssociateCheck = 0;  // 1: the view is bound to ViewAssociatePath
  std::string ViewAssociatePath;
  long ViewSortIndex = 0;
  long ViewSort = 0;
  long ViewIconIndex = 0;
};

// Fills `info` from the first ViewInfo whose ViewName is the name (trailing blanks of the
// name dropped, '\' read as '/'). A missing attribute leaves its field as it was. False for an
// empty name, a missing network drive (with its message on `owner`), a file that cannot be
// opened, or no such view; `info` is then unchanged. The facade keeps the file open.
bool LoadViewInfo(const char* lpViewName, VIEWINFO& info, WindowHandle owner);

}  // namespace vx
