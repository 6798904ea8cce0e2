#include "catalogue/top_pane.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "catalogue/category_sync.h"
#include "channel/channel_requests.h"
#include "module_state/module_state.h"
#include "paths/path_helper.h"
#include "platform/ascii.h"
#include "platform/files.h"
#include "platform/path_buffer.h"
#include "platform/platform.h"
#include "probes/probes.h"

namespace vx::catalogue {
namespace {

constexpr short kClientTopPaneCommand = 3;
constexpr short kServerTopPaneCommand = 19;

const char kClientNothingFound[] = "[KVCIO_TopPaneClick] 指定的路径下没有发现图标文件文件!\n";
const char kServerNothingFound[] = "[KVSIO_TopPaneClick] 指定的路径下没有发现图标文件文件!\n";

struct Side {
  long (*request)(short, const char*, const char*);
  short command;
  long (*root)(PathBuffer&);
  const char* folder;
  const char* nothing_found;
  // The synchronisation's icon folder that is the listed one and may be answered from. Never
  // the shared folder: other machines write it, and its write times come from another clock.
  KeptListing listed;
};

const Side kClient = {&LockedClientRequest, kClientTopPaneCommand, &GetInstallRoot,
                      "gamemenu\\Icon\\",   kClientNothingFound,   KeptListing::kLocal};
const Side kServer = {&LockedServerRequest, kServerTopPaneCommand, &GetNetDriveRoot,
                      "HalvMenu\\Icon\\",   kServerNothingFound,   KeptListing::kNone};

// How the enumeration of "<folder>\*.ico" treats an entry. The system compares the pattern
// without regard to case, and also with the entry's short (8.3) name where the file system
// gives it one: "Game.icon" has a short name ending in ".ICO". Whether a name has a short name
// is the file system's to say, so an entry whose extension could give one ending in ".ICO",
// or holds a byte outside ASCII or a blank (a short name leaves blanks out: "x.i co" may give
// "X~1.ICO"), or a name ending in a dot or a blank, is left undecided.
enum class IcoMatch { kYes, kNo, kUndecided };

IcoMatch match_ico(std::string_view name) {
  if (name == "." || name == "..") return IcoMatch::kNo;
  if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return IcoMatch::kUndecided;
  const std::size_t dot = name.rfind('.');  // '.' is never a trail byte
  if (dot == std::string_view::npos) return IcoMatch::kNo;
  const std::string_view extension = name.substr(dot + 1);
  for (char c : extension)
    if (static_cast<unsigned char>(c) >= 0x80 || c == ' ') return IcoMatch::kUndecided;
  if (extension.size() < 3 || !ascii_iequal(extension.substr(0, 3), "ico")) return IcoMatch::kNo;
  return extension.size() == 3 ? IcoMatch::kYes : IcoMatch::kUndecided;
}

// A folder's write time is kept at the step of its file system's clock (1 to 16 ms, 2 s on
// FAT), so a change within the step of the last one leaves the same time. The listing is used
// only when its stamp was settled at the time the listing was made: any later change then
// falls in a later step and gives another stamp. A write time of 0 tells nothing.
constexpr std::uint64_t kSettled = 2 * 10000000ull;

// The star list of the entries `matched` gives, names beginning with '.' left out.
template <class Matched>
std::string star_list(const std::vector<DirEntry>& entries, const Matched& matched) {
  std::string list;
  for (const DirEntry& e : entries) {
    if (!matched(e) || e.name.empty() || e.name[0] == '.') continue;
    list += base_name(e.name);
    list += '*';
  }
  return list;
}

// What ListIconNames(folder + "\\*.ico") answers, told from the synchronisation's listing of
// that folder without listing it again, where that can be done exactly: the listing is of this
// folder, the folder's stamp has not changed since (nothing added, removed or renamed there, by
// the manager's answer to the click either), its last change is settled, and every entry is
// decided. False: list the folder.
bool names_from_listing(const FolderEntries& kept, const std::string& folder,
                        const char* nothing_found, std::string* names) {
  if (kept.folder.empty() || kept.folder != folder) return false;
  if (folder.size() + 6 >= kPathBufferSize) return false;  // the pattern would not fit
  FileStamp now;
  if (platform().files->stamp(folder.c_str(), &now) != 0 || now != kept.stamp) return false;
  if (kept.stamp.write_time == 0 || kept.stamp.write_time + kSettled > kept.listed_at) return false;
  std::size_t matched = 0;
  for (const DirEntry& e : kept.entries) {
    const IcoMatch m = match_ico(e.name);
    if (m == IcoMatch::kUndecided) return false;
    matched += m == IcoMatch::kYes;
  }
  // The enumeration of a pattern that matches nothing cannot start.
  if (matched == 0) {
    platform().ui->debug_output(nothing_found);
    names->clear();
    return true;
  }
  *names = star_list(kept.entries,
                     [](const DirEntry& e) { return match_ico(e.name) == IcoMatch::kYes; });
  return true;
}

std::string top_pane_click(const Side& side, const char* category, WindowHandle owner) {
  const char* name = category ? category : "";
  // The listed folder is normally one the synchronisation has just listed: its listing is kept
  // to answer from, when nothing changed the folder since. The synchronisation checks the name
  // once and hands out its folder name for the listing.
  SyncHooks hooks;
  hooks.keep = side.listed;
  const SyncOutcome synced = SyncCategoryIcons(name, owner, hooks);
  const std::string& folder = synced.category_folder;
  ClearLastGameName();
  side.request(side.command, nullptr, name);

  // Without a root, or for a name that may not name a category folder, there is no folder to
  // list: a pattern relative to the process's current folder would list some other folder.
  PathBuffer root;
  if (side.root(root) != 0 || root.empty() || folder.empty()) {
    platform().ui->debug_output(side.nothing_found);
    return {};
  }
  std::string listed(root.view());
  listed += side.folder;
  listed += folder;
  std::string names;
  if (names_from_listing(synced.kept, listed, side.nothing_found, &names)) return names;
  return ListIconNames(listed + "\\*.ico", side.nothing_found);
}

}  // namespace

std::string ListIconNames(const std::string& pattern, const char* nothing_found) {
  std::vector<DirEntry> entries;
  // An enumeration that broke off part way lists the entries it read, as one that ended does;
  // only one that could not start lists nothing.
  if (pattern.size() >= kPathBufferSize ||
      (platform().files->find(pattern.c_str(), &entries) != 0 && entries.empty())) {
    platform().ui->debug_output(nothing_found);
    return {};
  }
  return star_list(entries, [](const DirEntry&) { return true; });
}

std::string KVCIO_TopPaneClick(const char* lpLableName, WindowHandle owner) {
  return top_pane_click(kClient, lpLableName, owner);
}

std::string KVSIO_TopPaneClick(const char* lpName, WindowHandle owner) {
  return top_pane_click(kServer, lpName, owner);
}

}  // namespace vx::catalogue
