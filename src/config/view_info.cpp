#include "config/view_info.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "config/menu_files.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

namespace vx {

const char kViewInfoPath[] = "VantoraConfig/VantoraAttr/ViewInfo";

namespace {

// The attributes a ViewInfo element held, one bit each: a missing one leaves its field of the
// caller's record as it was, on a kept read as on a fresh one.
enum : unsigned {
  kHasName = 1u << 0,
  kHasCheck = 1u << 1,
  kHasPath = 1u << 2,
  kHasSortIndex = 1u << 3,
  kHasSort = 1u << 4,
  kHasIconIndex = 1u << 5,
};

// One view as read from one version of the view file.
struct ViewRead {
  VIEWINFO values;
  unsigned present = 0;

  void assign_to(VIEWINFO& info) const {
    if (present & kHasName) info.ViewName = values.ViewName;
    if (present & kHasCheck) info.ViewAssociateCheck = values.ViewAssociateCheck;
    if (present & kHasPath) info.ViewAssociatePath = values.ViewAssociatePath;
    if (present & kHasSortIndex) info.ViewSortIndex = values.ViewSortIndex;
    if (present & kHasSort) info.ViewSort = values.ViewSort;
    if (present & kHasIconIndex) info.ViewIconIndex = values.ViewIconIndex;
  }
};

ViewRead read_view(BXMLNode& view) {
  ViewRead r;
  VIEWINFO& v = r.values;
  // Each read assigns only when the attribute is there.
  if (view.GetAttributeVal("ViewName", v.ViewName)) r.present |= kHasName;
  if (view.GetAttributeVal("ViewAssociateCheck", v.ViewAssociateCheck)) r.present |= kHasCheck;
  if (view.GetAttributeVal("ViewAssociatePath", v.ViewAssociatePath)) r.present |= kHasPath;
  if (view.GetAttributeVal("ViewSortIndex", v.ViewSortIndex)) r.present |= kHasSortIndex;
  if (view.GetAttributeVal("ViewSort", v.ViewSort)) r.present |= kHasSort;
  if (view.GetAttributeVal("ViewIconIndex", v.ViewIconIndex)) r.present |= kHasIconIndex;
  return r;
}

// A file written this recently may be written again within the same tick of its file system's
// write time (2 seconds on FAT) and keep its stamp: its views are not kept until it has been
// left alone for longer. A write time ahead of the system time (a share whose clock runs
// ahead) is never settled.
constexpr std::uint64_t kSettleTime = 2 * 10000000ull;  // 2 s in file-time units

bool settled(const FileStamp& stamp, std::uint64_t now) {
  return stamp.write_time <= now && now - stamp.write_time >= kSettleTime;
}

// The views found on the latest clicks, by view file and view name as the caller gave it,
// each with the stamp of the file it was read from. Module-wide: the control's methods run on
// the page threads, and one browser process may hold several pages, so it is locked. Only
// views that were found are kept; every failure reads (and reports) again.
class ViewRecords {
 public:
  static constexpr std::size_t kBound = 32;  // the categories of a menu, a few dozen at most

  bool find(const std::string& path, const std::string& name, const FileStamp& stamp,
            ViewRead* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = position(path, name);
    if (at == entries_.end()) return false;
    if (at->stamp != stamp) {
      entries_.erase(at);
      return false;
    }
    *out = at->read;
    // The most recently used comes last: the first is the one to go.
    if (at + 1 != entries_.end()) {
      Entry moved = std::move(*at);
      entries_.erase(at);
      entries_.push_back(std::move(moved));
    }
    return true;
  }

  void keep(const std::string& path, const std::string& name, const FileStamp& stamp,
            const ViewRead& read) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = position(path, name);
    if (at != entries_.end()) entries_.erase(at);
    if (entries_.size() >= kBound) entries_.erase(entries_.begin());
    entries_.push_back(Entry{path, name, stamp, read});
  }

 private:
  struct Entry {
    std::string path;
    std::string name;
    FileStamp stamp;
    ViewRead read;
  };

  // The entry of a view, or the end; the caller holds the lock.
  std::vector<Entry>::iterator position(const std::string& path, const std::string& name) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.path == path && e.name == name; });
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

ViewRecords& view_records() {
  static ViewRecords records;
  return records;
}

// The lookup of a view's element in a parsed view file: the first ViewInfo, in document order,
// on the views' element chain starting anywhere in the document, whose ViewName is the name as
// a search value takes it (trailing blanks dropped, '\' read as '/').
bool find_view_entry(BXML& doc, const char* lpViewName, BXMLNode* view) {
  return doc.SelectSingleNode(kViewInfoPath, "ViewName", lpViewName, view) == 1;
}

}  // namespace

bool LoadViewInfo(const char* lpViewName, VIEWINFO& info, WindowHandle owner) {
  if (!lpViewName || !*lpViewName) return false;
  std::string folder;
  if (!MenuFolder(owner, &folder)) return false;
  const std::string path = MenuFile(folder, kViewConfigFile);
  const std::string name = lpViewName;

  // The stamp is taken before the file is read: a change made during the read gives another
  // stamp at the next click, never a kept view of the older bytes under the newer stamp.
  FileStamp stamp;
  const bool stamped = platform().files->stamp(path.c_str(), &stamp) == 0 &&
                       settled(stamp, platform().clock->system_file_time());
  ViewRead read;
  if (stamped && view_records().find(path, name, stamp, &read)) {
    read.assign_to(info);
    return true;
  }

  BXMLFacade& xml = BXMLFacade::Instance();
  // A view file with a DTD is refused as one that is not valid XML: its entities could expand
  // without bound.
  if (!xml.Initialize() || !xml.Open(path.c_str(), BXML::kOpenRefuseDtd)) return false;
  BXMLNode view;
  if (!find_view_entry(xml.GetXMLObject(), lpViewName, &view)) return false;
  read = read_view(view);
  read.assign_to(info);
  if (stamped) view_records().keep(path, name, stamp, read);
  return true;
}

namespace {

// The elements find_view_entry chooses from, in document order: its query without the test of
// the name.
std::string all_views_query() { return std::string("//") + kViewInfoPath; }

// A name as find_view_entry's query takes it for the comparison.
std::string lookup_key(const char* name) {
  std::string key = name;
  BXML::ExcludeSimble2(key);
  BXML::ExcludeSimble1(key);
  return key;
}

}  // namespace

bool ViewTable::ReadFile(const std::string& path) {
  clear();
  // Read as LoadViewInfo reads the file.
  if (!document_.Initialize() || !document_.Open(path.c_str(), BXML::kOpenRefuseDtd)) return false;
  index();
  return true;
}

void ViewTable::clear() {
  views_.clear();
  present_.clear();
  first_.clear();
  keys_.clear();
}

void ViewTable::index() {
  BXMLNodes nodes;
  if (!document_.SelectNodes(all_views_query().c_str(), &nodes)) return;
  const long count = nodes.GetNodeCounts();
  views_.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
  for (long k = 0; k < count; ++k) {
    BXMLNode node;
    if (!nodes.GetItem(k, &node)) continue;
    const ViewRead read = read_view(node);
    const std::size_t at = views_.size();
    views_.push_back(read.values);
    present_.push_back(read.present);
    if (!(read.present & kHasName)) continue;
    std::string key = lookup_key(read.values.ViewName.c_str());
    // The element answers its own name as the lookup compares it, on the document's own text:
    // a name with trailing blanks or a backslash, or with a character the narrow text cannot
    // hold, is found by no lookup. A test at the element itself takes constant time.
    if (!first_.count(key) &&
        node.FindAttribute("self::node()", "ViewName", read.values.ViewName.c_str(),
                           static_cast<BXMLNode*>(nullptr)))
      first_.emplace(key, at);
    keys_.insert(std::move(key));
  }
}

bool ViewTable::named(std::size_t k) const { return (present_[k] & kHasName) != 0; }

bool ViewTable::Find(const char* lpViewName, VIEWINFO& info) {
  if (!lpViewName || !*lpViewName) return false;
  const std::string key = lookup_key(lpViewName);
  std::size_t at = 0;
  if (auto it = first_.find(key); it != first_.end()) {
    at = it->second;
  } else if (keys_.count(key)) {
    // The key of a name this table holds: the element that holds it as found is in first_.
    return false;
  } else {
    // A name the document does not hold as read (a category named on a command line): the
    // document's text may still compare equal to it, as a character the narrow text cannot
    // hold reads; the lookup itself answers.
    BXMLNode view;
    if (!find_view_entry(document_, lpViewName, &view)) return false;
    read_view(view).assign_to(info);
    return true;
  }
  ViewRead read;
  read.values = views_[at];
  read.present = present_[at];
  read.assign_to(info);
  return true;
}

}  // namespace vx
