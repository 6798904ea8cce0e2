#include "catalogue/category_sync.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/icon_extract.h"
#include "config/menu_files.h"
#include "config/shortcut.h"
#include "config/view_info.h"
#include "paths/path_helper.h"
#include "platform/files.h"
#include "platform/path_buffer.h"
#include "platform/platform.h"
#include "probes/probes.h"

namespace vx {

const char kCatalogueCaption[] = "HalvWEB游戏菜单";

namespace {

// One folder listing with the base name of each entry. Every entry is the child path of the
// folder and a name, so the base is the name after that common prefix, up to its last dot
// ('.' is never the trail byte of a double-byte character). Two paths of a listing are equal
// exactly when their base names are, so the passes compare base names, byte for byte, letter
// case counting.
struct Listing {
  Listing() = default;
  Listing(const Listing&) = delete;  // the views point into this object's strings
  Listing& operator=(const Listing&) = delete;

  std::vector<std::string> paths;
  std::vector<std::string_view> bases;  // into `paths`
  // Icon listings only: whether each entry holds 0 bytes. A write broken off by a full disk,
  // here or on another machine of the café, can leave such a file; it is no icon, so it counts
  // as missing: made again in the shared folder, never copied, replaced in the local one.
  std::vector<bool> empty;
  // The base names, for O(1) membership, each with whether its entry holds bytes.
  std::unordered_map<std::string_view, bool> names;

  void index(std::string_view folder) {
    const std::size_t prefix = child_path(folder, "").size();
    bases.clear();
    names.clear();
    bases.reserve(paths.size());
    names.reserve(paths.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
      std::string_view name = std::string_view(paths[k]).substr(prefix);
      std::size_t dot = name.rfind('.');
      std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
      bases.push_back(base);
      names.emplace(base, k >= empty.size() || !empty[k]);
    }
  }
  bool has(std::string_view base) const { return names.count(base) != 0; }
  // An icon of that base name that holds bytes.
  bool has_icon(std::string_view base) const {
    auto it = names.find(base);
    return it != names.end() && it->second;
  }
};

void list_programs(Listing& l, const std::string& folder) {
  CPathHelper::Instance().ListProgramFiles(l.paths, folder);
  l.index(folder);
}

void list_icons(Listing& l, const std::string& folder) {
  CPathHelper::Instance().ListIconFiles(l.paths, folder, &l.empty);
  l.index(folder);
}

std::string icon_path(const std::string& folder, std::string_view base) {
  std::string name(base);
  name += ".ico";
  return child_path(folder, name);
}

// An icon folder of the category: `root` joined with "Icon", "\" and the category name.
std::string icon_folder(std::string root, std::string_view category) {
  const CPathHelper& paths = CPathHelper::Instance();
  paths.JoinPath(root, "Icon");
  paths.JoinPath(root, "\\");
  paths.JoinPath(root, category);
  return root;
}

// A path the file calls take: at most 259 bytes and the zero of a path buffer. A longer one
// is refused by the system, or, under Wine, cut short to the name of another folder or file.
bool fits(const std::string& path) { return path.size() < kPathBufferSize; }

bool ensure_folder(const std::string& folder) {
  return platform().files->attributes(folder.c_str()) != fattr::kInvalid ||
         CPathHelper::Instance().CreateFolderChain(folder);
}

}  // namespace

std::string CategoryFolderName(std::string_view name) { return relative_path_inside(name); }

bool IsCategoryNameAllowed(std::string_view name) { return !CategoryFolderName(name).empty(); }

void SyncCategoryIcons(const char* lpCategory, WindowHandle owner) {
  if (!lpCategory) return;
  const std::string category = CategoryFolderName(lpCategory);
  if (category.empty()) return;
  VIEWINFO info;
  if (!LoadViewInfo(lpCategory, info, owner) || info.ViewAssociateCheck != 1) return;

  const CPathHelper& paths = CPathHelper::Instance();
  std::string program_folder = info.ViewAssociatePath;
  paths.ToBackslashes(program_folder);

  PathBuffer root;
  if (GetNetDriveRoot(root) != 0) {
    platform().ui->message_box(owner, kNoNetDriveMessage, kCatalogueCaption, mb::kIconInformation);
    return;
  }
  std::string shared_root(root.view());
  paths.JoinPath(shared_root, "HalvMenu\\");
  const std::string shared_folder = icon_folder(shared_root, category);
  // Without the module's own folder the local icons would land in the browser's current folder.
  const std::string module_folder = GetModuleFolder();
  if (module_folder.empty()) return;
  const std::string local_folder = icon_folder(module_folder, category);
  // A category whose icon folders do not fit a path has none: nothing is listed or made.
  if (!fits(shared_folder) || !fits(local_folder)) return;

  // A folder that cannot be listed gives an empty list.
  Listing programs, shared, local;
  list_programs(programs, program_folder);
  list_icons(shared, shared_folder);
  list_icons(local, local_folder);

  if (!ensure_folder(shared_folder) || !ensure_folder(local_folder)) return;

  FilePort* files = platform().files;
  bool shared_changed = false;

  // Pass 1: an icon for every program whose base name has none in the shared folder, or only
  // an empty file. The listing is not updated, so Race.exe and Race.lnk are both extracted
  // into Race.ico, the later one's icon staying.
  for (std::size_t k = 0; k < programs.paths.size(); ++k) {
    if (shared.has_icon(programs.bases[k])) continue;
    const std::string target = icon_path(shared_folder, programs.bases[k]);
    if (!fits(programs.paths[k]) || !fits(target)) continue;  // no place for its icon
    const std::string source = ResolveShortcut(programs.paths[k].c_str());
    ExtractIconToFile(source.c_str(), target.c_str(), owner);
    shared_changed = true;
  }

  // Pass 2: a shared icon stays while a program of its base name is in the program folder.
  // The program listing takes ".exe" and ".lnk" in any letter case, so the same base name with
  // any such extension keeps it: an icon is never made and removed on alternate calls.
  std::vector<bool> removed(shared.paths.size(), false);
  for (std::size_t k = 0; k < shared.paths.size(); ++k) {
    if (programs.has(shared.bases[k]) || !fits(shared.paths[k])) continue;
    removed[k] = files->delete_file(shared.paths[k].c_str()) == 0;
    shared_changed = true;
  }

  // Pass 3: the shared icons of the first listing that the local folder lacks, or holds only
  // as an empty file, are copied. An icon already there is never refreshed; one made in pass 1
  // (an empty one made again included) arrives with the next call; one removed in pass 2 has
  // nothing left to copy.
  for (std::size_t k = 0; k < shared.paths.size(); ++k) {
    if (removed[k] || shared.empty[k] || local.has_icon(shared.bases[k])) continue;
    const std::string copy = icon_path(local_folder, shared.bases[k]);
    if (!fits(shared.paths[k]) || !fits(copy)) continue;
    files->copy_file(shared.paths[k].c_str(), copy.c_str(), false);
  }

  // Pass 4: local icons without a shared counterpart go. The shared folder is listed again
  // only when passes 1 and 2 may have changed it.
  const Listing* shared_now = &shared;
  Listing refilled;
  if (shared_changed) {
    list_icons(refilled, shared_folder);
    shared_now = &refilled;
  }
  for (std::size_t k = 0; k < local.paths.size(); ++k) {
    if (!shared_now->has(local.bases[k]) && fits(local.paths[k]))
      files->delete_file(local.paths[k].c_str());
  }
}

}  // namespace vx
