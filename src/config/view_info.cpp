#include "config/view_info.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "config/menu_files.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/dom/dom.h"

namespace vx {

const char kViewInfoPath[] = "VantoraConfig/VantoraAttr/ViewInfo";

namespace {

// The attributes a ViewInfo element held, one bit each: a missing one leaves its field of the
// caller's record as it was.
enum : unsigned {
  kHasName = 1u << 0,
  kHasCheck = 1u << 1,
  kHasPath = 1u << 2,
  kHasSortIndex = 1u << 3,
  kHasSort = 1u << 4,
  kHasIconIndex = 1u << 5,
};

// One view as read from the view file.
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

// The view file as it was last parsed into the facade by a lookup: its path, its bytes, and
// what shows that the facade still holds the document they gave (that document, and the DOM's
// change count right after the parse: any other file opened into the facade, or any change
// made to a document, moves it). Module-wide: the control's methods run on the page threads,
// and one browser process may hold several pages, so it is locked. Only a file that parsed is
// kept.
class KeptViewFile {
 public:
  bool holds(BXMLFacade& xml, const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    return kept_ && path_ == path && bytes_ == bytes && xml.GetSavePath() == path &&
           xml.GetDocPtr().get() == doc_ && dom::change_count() == changes_;
  }

  void keep(BXMLFacade& xml, const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_ = true;
    path_ = path;
    bytes_ = std::move(bytes);
    doc_ = xml.GetDocPtr().get();
    changes_ = dom::change_count();
  }

  void forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_ = false;
    bytes_.clear();
  }

 private:
  std::mutex mutex_;
  bool kept_ = false;
  std::string path_;
  std::string bytes_;
  const void* doc_ = nullptr;  // compared only, never used
  std::uint64_t changes_ = 0;
};

KeptViewFile& kept_view_file() {
  static KeptViewFile kept;
  return kept;
}

}  // namespace

bool LoadViewInfo(const char* lpViewName, VIEWINFO& info, WindowHandle owner) {
  if (!lpViewName || !*lpViewName) return false;
  std::string folder;
  if (!MenuFolder(owner, &folder)) return false;
  const std::string path = MenuFile(folder, kViewConfigFile);

  BXMLFacade& xml = BXMLFacade::Instance();
  if (!xml.Initialize()) return false;
  // Every call reads the file; its bytes are parsed only when the facade does not hold the
  // document of the very same bytes already. The bytes parsed are the bytes compared: an edit
  // made meanwhile is seen at the next call. A view file whose DTD declares entities is refused
  // as one that is not valid XML: they could expand without bound.
  KeptViewFile& kept = kept_view_file();
  std::string bytes;
  const bool read = platform().files->read_file(path.c_str(), &bytes) == 0;
  if (!read || !kept.holds(xml, path, bytes)) {
    kept.forget();
    // A file that cannot be read here is opened as the DOM opens it, for its reason.
    const int opened = read
                           ? xml.GetXMLObject().OpenBytes(path.c_str(), bytes, BXML::kOpenRefuseDtd)
                           : xml.Open(path.c_str(), BXML::kOpenRefuseDtd);
    if (!opened) return false;
    if (read) kept.keep(xml, path, std::move(bytes));
  }
  BXMLNode view;
  if (!xml.SelectSingleNode(kViewInfoPath, "ViewName", lpViewName, &view)) return false;
  read_view(view).assign_to(info);
  return true;
}

}  // namespace vx
