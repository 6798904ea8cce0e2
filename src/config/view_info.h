// The view configuration file "VantoraConfig.xml" of the menu folder, as the control reads it:
// one ViewInfo element per view under VantoraConfig/VantoraAttr.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui.h"

namespace vx {

// Where the views stand in the view file, from the document: the lookup below and the
// administrator's program read the same elements.
extern const char kViewInfoPath[];  // "VantoraConfig/VantoraAttr/ViewInfo"

// The numbers are 32-bit on every target; a value beyond their range reads as the nearest
// one that fits, as the 32-bit text-to-long conversion gives it.
struct VIEWINFO {
  std::string ViewName;
  std::int32_t ViewAssociateCheck = 0;  // 1: the view is bound to ViewAssociatePath
  std::string ViewAssociatePath;
  std::int32_t ViewSortIndex = 0;
  std::int32_t ViewSort = 0;
  std::int32_t ViewIconIndex = 0;
};

// Fills `info` from the first ViewInfo whose ViewName is the name (trailing blanks of the
// name dropped, '\' read as '/'). A missing attribute leaves its field as it was. False for an
// empty name, a missing network drive (with its message on `owner`), a file that cannot be
// opened, or no such view; `info` is then unchanged. The facade keeps the file open.
// Every call reads the view file's bytes afresh, and parses them into the facade only when
// they differ from those of the document the facade holds from the last lookup (or when the
// facade has held or been given another document since): an unchanged file is parsed once,
// and any edit is seen at the next call. A file that does not parse is never kept.
bool LoadViewInfo(const char* lpViewName, VIEWINFO& info, WindowHandle owner);

}  // namespace vx
