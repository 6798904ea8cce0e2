// The icon folders of a category kept in step with the category's program folder: one icon per
// program (.exe or .lnk) in the shared icon folder on the network drive, and a copy of each
// shared icon in the local icon folder beside the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/ui.h"

namespace vx {

class ViewTable;

// The caption of the synchronisation's own message.
extern const char kCatalogueCaption[];

// The category name as its icon folders are named, inside the icon folders: '/' and '\'
// both separate the levels of a nested category (the view file stores "Net/RPG", a page may
// click "Net\RPG"), each level is named as Windows makes the folder, without its trailing dots
// and blanks ("RPG.", "RPG " and "RPG. ." give RPG), and the result is written with '\'. Empty
// for a name that is refused: one that is empty, begins with a separator, holds a ':' (a drive,
// or a stream of a file), or has a level that is empty, "." or ".." (also as Windows reads it,
// such as ".. " or "..."), or a device name; such a name would lead outside the icon folders or
// into another category's.
std::string CategoryFolderName(std::string_view name);

// Whether a category name may become part of the icon folder paths: CategoryFolderName gives
// it a folder.
bool IsCategoryNameAllowed(std::string_view name);

// Brings the shared and the local icon folder of the category in line with the program folder
// its view is bound to, in four passes: icons made for programs without one in the shared
// folder, shared icons of programs that are gone removed, shared icons the local folder lacks
// copied, local icons without a shared counterpart removed. Returns at once, touching nothing,
// for a refused name, a view that is not found or not bound to a folder, or an icon folder that
// cannot be made. Messages are owned by `owner`.
void SyncCategoryIcons(const char* lpCategory, WindowHandle owner);

// How the program folder of a category was found by its listing. A folder that is there but
// cannot be listed (access denied, a network name gone, a device not ready, a listing broken
// off) is no empty folder: the passes then remove no icon of the category.
enum class ProgramFolderState {
  kListed,      // listed, possibly empty
  kMissing,     // not there (nor its drive), or no folder path
  kUnreadable,  // there, or maybe there, and could not be listed
};

// What the tab click's passes would do for a category now, without doing anything.
struct SyncPlan {
  bool runnable = false;  // name allowed, view found and bound to a folder
  std::string folder;     // the bound program folder
  ProgramFolderState folder_state = ProgramFolderState::kListed;
  long folder_error = 0;                   // the listing's error, 0 when listed
  std::size_t programs = 0;                // programs (.exe/.lnk) in it
  std::vector<std::string> program_files;  // their full paths, in listing order
  std::size_t to_make = 0;                 // pass 1: icons to make in the shared folder
  std::size_t to_remove = 0;               // pass 2: shared icons of programs that are gone
  std::size_t to_copy = 0;                 // pass 3: shared icons the local folder lacks
  std::size_t to_remove_local = 0;         // pass 4: local icons without a shared counterpart
};

// The plan of the next SyncCategoryIcons for the category: the same lookups, listings and
// comparisons, with nothing created, copied, removed or extracted (the icon folders are not
// made either). Each removal and extraction is counted as if it succeeds. A view lookup that
// finds no network drive shows its message on `owner`; the plan shows none of its own. With
// `views`, the view is looked up there instead of in a new read of the view file.
SyncPlan PlanCategorySync(const char* category, WindowHandle owner, ViewTable* views = nullptr);

// Where the first pass stands: icons made (or tried) of those it has to make.
struct SyncProgress {
  std::size_t done = 0;
  std::size_t total = 0;
};

// Which icon folder's first listing a synchronisation hands back to its caller.
enum class KeptListing { kNone, kLocal };

// One icon folder as the synchronisation's first listing of "<folder>\*.*" found it: every entry
// in the enumeration's order ("." and "..", folders and other files included), the folder's
// stamp read just before that listing, and the system time read just before that stamp.
struct FolderEntries {
  std::string folder;  // empty: nothing kept
  std::vector<DirEntry> entries;
  FileStamp stamp;
  std::uint64_t listed_at = 0;  // a file time
};

// Hooks of one synchronisation, for a caller that watches and may stop it. The control's click
// gives none.
struct SyncHooks {
  // After each program of the first pass whose icon was made or tried.
  std::function<void(const SyncProgress&)> progress;
  // Asked before each program of the first pass and before each file removed or copied; true
  // stops the passes there. An icon being made is always finished (or removed when its write
  // broke off) before the question is asked.
  std::function<bool()> cancelled;
  // Whether each icon made is told from a failed one: by what the extraction wrote, and by one
  // listing of the icon where it wrote no icon file of its own (a copy, or nothing).
  bool check_icons = false;
  // Whether a program folder that is missing also keeps every icon of the category, as one that
  // cannot be listed does: an unattended run names the category instead of emptying it, where
  // the click empties both icon folders.
  bool keep_icons_of_missing_folder = false;
  // The views read once by a caller that synchronises many categories: the view is looked up
  // there instead of in a new read of the view file.
  ViewTable* views = nullptr;
  // The icon folder whose first listing the outcome keeps, for a caller that lists the folder
  // again right after the passes.
  KeptListing keep = KeptListing::kNone;
};

// What one synchronisation did.
struct SyncOutcome {
  // The category's name as its icon folders are named (CategoryFolderName), checked before
  // anything else; empty for a refused name. Given whether or not the passes ran.
  std::string category_folder;
  bool ran = false;        // the passes started: the plan was runnable, both icon folders exist
  bool cancelled = false;  // stopped by the hook before the passes' end
  ProgramFolderState folder_state = ProgramFolderState::kListed;
  long folder_error = 0;  // the program folder listing's error, 0 when listed
  // An icon folder that could not be listed, or was gone when listed again, and the listing's
  // error; empty when both were listed. The passes that needed its entries were left out.
  std::string unlisted_folder;
  long unlisted_error = 0;
  std::size_t programs = 0;
  std::size_t made = 0;           // icons made in the shared folder (tried, without check_icons)
  std::size_t removed = 0;        // shared icons removed
  std::size_t copied = 0;         // icons copied to the local folder
  std::size_t removed_local = 0;  // local icons removed
  // Programs whose icon could not be made (only with check_icons), and icon files that could
  // not be copied or removed; each a full path.
  std::vector<std::string> failed_programs;
  std::vector<std::string> failed_files;
  // The folder of hooks.keep as its first listing found it, kept only when that listing and the
  // stamp before it succeeded and no pass tried to change either icon folder: what the listing
  // holds is then still what the folder held at the passes' end.
  FolderEntries kept;
};

// SyncCategoryIcons with hooks: the same passes, counted, watched and stoppable.
SyncOutcome SyncCategoryIcons(const char* lpCategory, WindowHandle owner, const SyncHooks& hooks);

}  // namespace vx
