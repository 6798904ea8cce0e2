#include "catalogue/category_sync.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/icon_extract.h"
#include "config/menu_files.h"
#include "config/shortcut.h"
#include "config/view_info.h"
#include "paths/path_helper.h"
#include "platform/clock.h"
#include "platform/errors.h"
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
  // The listing's error, 0 when the folder was listed.
  long error = 0;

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
  // A folder that is there, or may be, and could not be listed: what it holds is unknown, so
  // it is not taken for an empty folder.
  bool failed() const { return error != 0 && !err::is_not_found(error); }
  bool has(std::string_view base) const { return names.count(base) != 0; }
  // An icon of that base name that holds bytes.
  bool has_icon(std::string_view base) const {
    auto it = names.find(base);
    return it != names.end() && it->second;
  }
};

void list_programs(Listing& l, const std::string& folder) {
  CPathHelper::Instance().ListProgramFiles(l.paths, folder, &l.error);
  l.index(folder);
}

void list_icons(Listing& l, const std::string& folder, FolderEntries* keep = nullptr) {
  std::vector<DirEntry>* entries = nullptr;
  if (keep) {
    // The time, then the stamp, then the entries: a change after the stamp shows in the
    // listing or in a later stamp, and the time tells whether the stamp's clock step had ended.
    keep->folder.clear();
    keep->listed_at = platform().clock->system_file_time();
    if (platform().files->stamp(folder.c_str(), &keep->stamp) == 0) entries = &keep->entries;
  }
  CPathHelper::Instance().ListIconFiles(l.paths, folder, &l.empty, &l.error, entries);
  if (entries && l.error == 0) keep->folder = folder;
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

// What the passes look at: the category's three folders and their first listings.
struct SyncInputs {
  std::string category_folder;  // the checked name of the category's icon folders
  std::string program_folder;
  std::string shared_folder;
  std::string local_folder;
  Listing programs, shared, local;
  ProgramFolderState folder_state = ProgramFolderState::kListed;
  long folder_error = 0;  // the program folder listing's error, 0 when listed

  // Passes 2 and 4 remove icons only on the word of a program folder that was listed, or that
  // is not there (when the caller lets a missing folder empty the icon folders).
  bool may_remove(bool keep_icons_of_missing_folder) const {
    return folder_state == ProgramFolderState::kListed ||
           (folder_state == ProgramFolderState::kMissing && !keep_icons_of_missing_folder);
  }
  // Passes 1 and 4 need to know which icons the shared folder has, pass 3 which the local one
  // has.
  bool may_make() const { return !shared.failed(); }
  bool may_copy() const { return !local.failed(); }
};

bool is_folder(const std::string& path) {
  if (path.empty()) return false;
  const std::uint32_t a = platform().files->attributes(path.c_str());
  return a != fattr::kInvalid && (a & fattr::kDirectory);
}

// Whether a listing gave all of a folder's entries: it was listed, or it found nothing to match
// while the folder is there (a drive root without entries gives no "." or ".."). "Path not
// found" names no folder, even where the attributes find one (a trailing blank, which they
// drop and the listing keeps). A folder that is not there, or that could not be listed, holds
// what nobody knows.
bool listed_whole(const Listing& l, const std::string& folder) {
  return l.error == 0 || (l.error == err::kFileNotFound && is_folder(folder));
}

// How the program folder was found: a listing that failed as "not found" is a missing folder,
// unless the folder is there.
ProgramFolderState program_folder_state(const SyncInputs& in) {
  if (listed_whole(in.programs, in.program_folder)) return ProgramFolderState::kListed;
  return err::is_not_found(in.programs.error) ? ProgramFolderState::kMissing
                                              : ProgramFolderState::kUnreadable;
}

// Steps up to the listings, the same for the click and its plan: false where the click returns
// before listing anything. The missing network drive's own message is the click's alone.
bool prepare(const char* lpCategory, WindowHandle owner, bool show_messages, ViewTable* views,
             SyncInputs& in, KeptListing keep = KeptListing::kNone, FolderEntries* kept = nullptr) {
  if (!lpCategory) return false;
  in.category_folder = CategoryFolderName(lpCategory);
  const std::string& category = in.category_folder;
  if (category.empty()) return false;
  VIEWINFO info;
  const bool found = views ? views->Find(lpCategory, info) : LoadViewInfo(lpCategory, info, owner);
  if (!found || info.ViewAssociateCheck != 1) return false;

  const CPathHelper& paths = CPathHelper::Instance();
  in.program_folder = info.ViewAssociatePath;
  paths.ToBackslashes(in.program_folder);

  PathBuffer root;
  if (GetNetDriveRoot(root) != 0) {
    if (show_messages)
      platform().ui->message_box(owner, kNoNetDriveMessage, kCatalogueCaption,
                                 mb::kIconInformation);
    return false;
  }
  std::string shared_root(root.view());
  paths.JoinPath(shared_root, "HalvMenu\\");
  in.shared_folder = icon_folder(shared_root, category);
  // Without the module's own folder the local icons would land in the browser's current folder.
  const std::string module_folder = GetModuleFolder();
  if (module_folder.empty()) return false;
  in.local_folder = icon_folder(module_folder, category);
  // A category whose icon folders do not fit a path has none: nothing is listed or made.
  if (!fits(in.shared_folder) || !fits(in.local_folder)) return false;

  // A folder that cannot be listed gives an empty list, and its error.
  list_programs(in.programs, in.program_folder);
  list_icons(in.shared, in.shared_folder);
  list_icons(in.local, in.local_folder, keep == KeptListing::kLocal ? kept : nullptr);
  in.folder_state = program_folder_state(in);
  if (in.folder_state != ProgramFolderState::kListed) in.folder_error = in.programs.error;
  return true;
}

// The passes' decisions, one per entry, shared by the click and its plan.

// Pass 1: an icon for every program whose base name has none in the shared folder, or only an
// empty file. The listing is not updated, so Race.exe and Race.lnk are both extracted into
// Race.ico, the later one's icon staying. `target` is the icon's path.
bool needs_icon(const SyncInputs& in, std::size_t k, std::string* target) {
  if (in.shared.has_icon(in.programs.bases[k])) return false;
  *target = icon_path(in.shared_folder, in.programs.bases[k]);
  return fits(in.programs.paths[k]) && fits(*target);  // else no place for its icon
}

// Pass 2: a shared icon stays while a program of its base name is in the program folder. The
// program listing takes ".exe" and ".lnk" in any letter case, so the same base name with any
// such extension keeps it: an icon is never made and removed on alternate calls.
bool is_orphan(const SyncInputs& in, std::size_t k) {
  return !in.programs.has(in.shared.bases[k]) && fits(in.shared.paths[k]);
}

// Pass 3: the shared icons of the first listing that the local folder lacks, or holds only as
// an empty file, are copied (unless pass 2 removed them). An icon already there is never
// refreshed; one made in pass 1 (an empty one made again included) arrives with the next call.
bool needs_copy(const SyncInputs& in, std::size_t k, std::string* copy) {
  if (in.shared.empty[k] || in.local.has_icon(in.shared.bases[k])) return false;
  *copy = icon_path(in.local_folder, in.shared.bases[k]);
  return fits(in.shared.paths[k]) && fits(*copy);
}

// Pass 4: a local icon goes when the shared folder, as passes 1 and 2 left it, has no icon of
// its base name.
template <class SharedHas>
bool is_local_extra(const SyncInputs& in, std::size_t k, const SharedHas& shared_has) {
  return !shared_has(in.local.bases[k]) && fits(in.local.paths[k]);
}

// Whether an icon file holding bytes is at the path.
bool icon_made(const std::string& path) {
  std::vector<DirEntry> entries;
  return platform().files->find(path.c_str(), &entries) == 0 && entries.size() == 1 &&
         entries[0].size > 0;
}

}  // namespace

std::string CategoryFolderName(std::string_view name) { return relative_path_inside(name); }

bool IsCategoryNameAllowed(std::string_view name) { return !CategoryFolderName(name).empty(); }

SyncPlan PlanCategorySync(const char* category, WindowHandle owner, ViewTable* views) {
  SyncPlan plan;
  SyncInputs in;
  if (!prepare(category, owner, false, views, in)) return plan;
  plan.runnable = true;
  plan.folder = in.program_folder;
  plan.folder_state = in.folder_state;
  plan.folder_error = in.folder_error;
  plan.programs = in.programs.paths.size();
  plan.program_files = in.programs.paths;
  const bool removes = in.may_remove(false);

  // The shared folder's base names as passes 1 and 2 will leave it, for pass 4.
  std::unordered_set<std::string_view> shared_after;
  std::string path;
  for (std::size_t k = 0; in.may_make() && k < in.programs.paths.size(); ++k) {
    if (!needs_icon(in, k, &path)) continue;
    ++plan.to_make;
    shared_after.insert(in.programs.bases[k]);
  }
  std::vector<bool> removed(in.shared.paths.size(), false);
  for (std::size_t k = 0; k < in.shared.paths.size(); ++k) {
    removed[k] = removes && is_orphan(in, k);
    if (removed[k])
      ++plan.to_remove;
    else
      shared_after.insert(in.shared.bases[k]);
  }
  for (std::size_t k = 0; in.may_copy() && k < in.shared.paths.size(); ++k)
    if (!removed[k] && needs_copy(in, k, &path)) ++plan.to_copy;
  auto shared_has = [&](std::string_view base) { return shared_after.count(base) != 0; };
  for (std::size_t k = 0; removes && in.may_make() && k < in.local.paths.size(); ++k)
    if (is_local_extra(in, k, shared_has)) ++plan.to_remove_local;
  return plan;
}

void SyncCategoryIcons(const char* lpCategory, WindowHandle owner) {
  SyncCategoryIcons(lpCategory, owner, SyncHooks());
}

SyncOutcome SyncCategoryIcons(const char* lpCategory, WindowHandle owner, const SyncHooks& hooks) {
  SyncOutcome outcome;
  SyncInputs in;
  FolderEntries kept;
  const bool prepared = prepare(lpCategory, owner, true, hooks.views, in, hooks.keep, &kept);
  outcome.category_folder = in.category_folder;
  if (!prepared) return outcome;
  if (!ensure_folder(in.shared_folder) || !ensure_folder(in.local_folder)) return outcome;
  outcome.ran = true;
  outcome.folder_state = in.folder_state;
  outcome.folder_error = in.folder_error;
  outcome.programs = in.programs.paths.size();
  const bool removes = in.may_remove(hooks.keep_icons_of_missing_folder);
  auto unlisted = [&](const std::string& folder, long error) {
    outcome.unlisted_folder = folder;
    outcome.unlisted_error = error;
  };
  if (!in.may_make())
    unlisted(in.shared_folder, in.shared.error);
  else if (!in.may_copy())
    unlisted(in.local_folder, in.local.error);
  auto stop = [&] {
    if (hooks.cancelled && hooks.cancelled()) outcome.cancelled = true;
    return outcome.cancelled;
  };

  FilePort* files = platform().files;
  bool shared_changed = false;
  bool local_changed = false;
  // The kept listing goes back only while it still shows its folder: both icon folders were
  // listed (neither was made just now) and no pass has tried to change either.
  auto done = [&] {
    if (!shared_changed && !local_changed && !outcome.cancelled && in.shared.error == 0 &&
        in.local.error == 0)
      outcome.kept = std::move(kept);
    return std::move(outcome);
  };

  // Pass 1: the programs that need an icon are found first, so that progress has a total.
  std::vector<std::size_t> to_make;
  std::vector<std::string> targets;
  std::string target;
  for (std::size_t k = 0; in.may_make() && k < in.programs.paths.size(); ++k) {
    if (!needs_icon(in, k, &target)) continue;
    to_make.push_back(k);
    targets.push_back(target);
  }
  SyncProgress progress{0, to_make.size()};
  for (std::size_t n = 0; n < to_make.size(); ++n) {
    if (stop()) return outcome;
    const std::string& program = in.programs.paths[to_make[n]];
    const std::string source = ResolveShortcut(program.c_str());
    IconFileMade made = IconFileMade::kNone;
    const bool extracted = ExtractIconToFile(source.c_str(), targets[n].c_str(), owner, &made);
    shared_changed = true;
    // An icon our writer wrote whole is there; only another outcome is looked at (a copied icon
    // file may be empty, and a file that was not written may have been there before).
    if (!hooks.check_icons || (extracted && (made == IconFileMade::kIcon || icon_made(targets[n]))))
      ++outcome.made;
    else
      outcome.failed_programs.push_back(program);
    ++progress.done;
    if (hooks.progress) hooks.progress(progress);
  }

  // Pass 2.
  std::vector<bool> removed(in.shared.paths.size(), false);
  for (std::size_t k = 0; removes && k < in.shared.paths.size(); ++k) {
    if (!is_orphan(in, k)) continue;
    if (stop()) return outcome;
    removed[k] = files->delete_file(in.shared.paths[k].c_str()) == 0;
    shared_changed = true;
    if (removed[k])
      ++outcome.removed;
    else
      outcome.failed_files.push_back(in.shared.paths[k]);
  }

  // Pass 3. A copy that breaks off leaves no part of an icon behind.
  std::string copy;
  for (std::size_t k = 0; in.may_copy() && k < in.shared.paths.size(); ++k) {
    if (removed[k] || !needs_copy(in, k, &copy)) continue;
    if (stop()) return outcome;
    local_changed = true;
    if (CopyFileWhole(in.shared.paths[k].c_str(), copy.c_str()) == 0)
      ++outcome.copied;
    else
      outcome.failed_files.push_back(copy);
  }

  // Pass 4. The shared folder is listed again only when passes 1 and 2 may have changed it; a
  // shared folder that cannot be listed then, or is no longer there, tells no local icon to go.
  if (!removes || !in.may_make()) return done();
  const Listing* shared_now = &in.shared;
  Listing refilled;
  if (shared_changed) {
    list_icons(refilled, in.shared_folder);
    if (!listed_whole(refilled, in.shared_folder)) {
      unlisted(in.shared_folder, refilled.error);
      return done();
    }
    shared_now = &refilled;
  }
  auto shared_has = [&](std::string_view base) { return shared_now->has(base); };
  for (std::size_t k = 0; k < in.local.paths.size(); ++k) {
    if (!is_local_extra(in, k, shared_has)) continue;
    if (stop()) return outcome;
    local_changed = true;
    if (files->delete_file(in.local.paths[k].c_str()) == 0)
      ++outcome.removed_local;
    else
      outcome.failed_files.push_back(in.local.paths[k]);
  }
  return done();
}

}  // namespace vx
