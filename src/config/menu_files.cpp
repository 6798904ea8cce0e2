#include "config/menu_files.h"

#include "catalogue/path_helper.h"
#include "platform/platform.h"
#include "probes/probes.h"

namespace vx {

const char kNoNetDriveMessage[] = "网络盘符不存在！请检查网络盘是否启用！";
const char kMenuCaption[] = "Halv游戏菜单";

bool MenuFilePath(const char* file_name, WindowHandle owner, std::string* path) {
  PathBuffer root;
  if (GetNetDriveRoot(root) != 0) {
    platform().ui->message_box(owner, kNoNetDriveMessage, kMenuCaption, mb::kIconInformation);
    return false;
  }
  std::string p(root.view());
  const CPathHelper& paths = CPathHelper::Instance();
  paths.JoinPath(p, "HalvMenu\\");
  paths.JoinPath(p, file_name);
  *path = std::move(p);
  return true;
}

}  // namespace vx
