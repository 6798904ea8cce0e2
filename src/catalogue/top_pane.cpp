#include "catalogue/top_pane.h"

#include <vector>

#include "catalogue/category_sync.h"
#include "channel/channel_requests.h"
#include "module_state/module_state.h"
#include "paths/path_helper.h"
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
};

const Side kClient = {&LockedClientRequest, kClientTopPaneCommand, &GetInstallRoot,
                      "gamemenu\\Icon\\", kClientNothingFound};
const Side kServer = {&LockedServerRequest, kServerTopPaneCommand, &GetNetDriveRoot,
                      "HalvMenu\\Icon\\", kServerNothingFound};

std::string top_pane_click(const Side& side, const char* category, WindowHandle owner) {
  const char* name = category ? category : "";
  // The synchronisation checks the name once and hands out its folder name for the listing.
  const std::string folder = SyncCategoryIcons(name, owner, SyncHooks()).category_folder;
  ClearLastGameName();
  side.request(side.command, nullptr, name);

  // Without a root, or for a name that may not name a category folder, there is no folder to
  // list: a pattern relative to the process's current folder would list some other folder.
  PathBuffer root;
  if (side.root(root) != 0 || root.empty() || folder.empty()) {
    platform().ui->debug_output(side.nothing_found);
    return {};
  }
  std::string pattern(root.view());
  pattern += side.folder;
  pattern += folder;
  pattern += "\\*.ico";
  return ListIconNames(pattern, side.nothing_found);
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
  std::string list;
  for (const DirEntry& e : entries) {
    if (e.name.empty() || e.name[0] == '.') continue;
    list += base_name(e.name);
    list += '*';
  }
  return list;
}

std::string KVCIO_TopPaneClick(const char* lpLableName, WindowHandle owner) {
  return top_pane_click(kClient, lpLableName, owner);
}

std::string KVSIO_TopPaneClick(const char* lpName, WindowHandle owner) {
  return top_pane_click(kServer, lpName, owner);
}

}  // namespace vx::catalogue
