// The view configuration file "VantoraConfig.xml" of the menu folder, as the control reads it:
// one ViewInfo element per view under VantoraConfig/VantoraAttr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui.h"
#include "xml/BXML.h"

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

// Every view of one read of the view file, for a caller that looks up many views (the
// administrator's program): each lookup answers as LoadViewInfo answers for the same bytes,
// with one parse for the whole table and a lookup in constant time for each view it lists.
class ViewTable {
 public:
  // Reads the view file at `path` as LoadViewInfo reads the menu folder's. False for a file
  // that cannot be opened or is not valid XML (document() then tells why); the table is then
  // empty.
  bool ReadFile(const std::string& path);

  // The document read, for the reason of a failed read.
  BXML& document() { return document_; }

  // Every ViewInfo element that a lookup can reach, in document order: the attributes each
  // holds, read onto an empty record.
  const std::vector<VIEWINFO>& views() const { return views_; }
  // Whether the view at that position has a ViewName attribute.
  bool named(std::size_t k) const;

  // LoadViewInfo's lookup in this table: the first view of that name, its attributes assigned
  // to `info` (a missing one leaves its field); false for an empty name or no such view.
  bool Find(const char* lpViewName, VIEWINFO& info);

 private:
  void clear();
  void index();

  BXML document_;
  std::vector<VIEWINFO> views_;
  std::vector<unsigned> present_;  // the attributes each view holds
  // The lookup key of each view a lookup finds, with the first view of that key.
  std::unordered_map<std::string, std::size_t> first_;
  // The lookup key of every named view: a key of this set that is not in first_ is not found.
  std::unordered_set<std::string> keys_;
};

}  // namespace vx
