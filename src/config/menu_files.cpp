/*
 * Builds the menu's paths in two steps: MenuFolder derives the folder from the network drive root,
 * and MenuFile joins a file name to it.
 */
#include "config/menu_files.h"

#include "paths/path_helper.h"
#include "platform/platform.h"
#include "probes/probes.h"

namespace vx {

const char kNoNetDriveMessage[] = "网络盘符不存在！请检查网络盘是否启用！";
const char kMenuCaption[] = "Halv游戏菜单";

const char kViewConfigFile[] = "VantoraConfig.xml";
const char kViewConfigPackage[] = "VantoraConfig_XML.pak";

bool MenuFolder(WindowHandle owner, std::string* folder) {
  PathBuffer root;
  if (GetNetDriveRoot(root) != 0) {
    platform().ui->message_box(owner, kNoNetDriveMessage, kMenuCaption, mb::kIconInformation);
    // The caller's folder string is untouched here, so the result must be checked first.
    return false;
  }
  std::string p(root.view());
  CPathHelper::Instance().JoinPath(p, "HalvMenu\\");
  *folder = std::move(p);
  return true;
}

std::string MenuFile(const std::string& folder, const char* file_name) {
  // JoinPath changes its argument in place, hence the copy.
  std::string path = folder;
  CPathHelper::Instance().JoinPath(path, file_name);
  return path;
}

}  // namespace vx
