// Role selection: the page's first call. The window becomes the only one of its role, the
// manager learns that the page is up, and the page gets the full path of the menu
// configuration file it must read.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "channel/channel_requests.h"
#include "config/dispatcher.h"
#include "config/menu_files.h"
#include "config/option_reader.h"
#include "control/VantoraOcxCtrl.h"
#include "control/browser_windows.h"
#include "module_state/module_state.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "probes/probes.h"
#include "stats/game_stat.h"

namespace vx {
namespace {

constexpr short kServerPageUp = 17;
constexpr short kClientPageUp = 1;

const char kServerRole[] = "服务端";
const char kClientRole[] = "客户端";
const char kClientStartFailed[] = "客户端启动失败！";

// The run mode as its text reads: leading blanks and a sign allowed, reading stops at the first
// non-digit, no digits give 0; a 32-bit number, held at its limits as the C run time does.
int run_mode(const PathBuffer& text) {
  long long n = std::strtoll(std::string(text.view()).c_str(), nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int>(n);
}

}  // namespace

std::optional<std::string> CVantoraOcxCtrl::KVIO_ISServerOrClient(const char* lpSrvClntName) {
  std::string result = lpSrvClntName ? lpSrvClntName : "";
  int mode = 0;
  UserInterfacePort& ui = *platform().ui;
  // The window the sweep leaves open is presented at the end without a second walk.
  RoleWindow window;

  if (result == kServerRole) {
    StoreRoleTitle(kServerWindowTitle);
    SweepRoleWindows(1, &window);
    if (!IsDisklessClient()) {
      PathBuffer root;
      if (GetInstallRoot(root) != 0) {
        ui.message_box(owner_window(), kNoNetDriveMessage, kMenuCaption, mb::kIconInformation);
        return std::nullopt;
      }
      const std::string work_dir = std::string(root.view()) + "GameMenu\\";
      const std::string program = work_dir + "BrellinCln.exe";
      ui.debug_output(("The path opened:" + program).c_str());
      if (!LaunchProgram(program, work_dir))
        ui.message_box(owner_window(), kClientStartFailed, kMenuCaption, mb::kIconInformation);
      return result;
    }
    const long answer = LockedServerRequest(kServerPageUp, nullptr, result.c_str());
    std::string folder;
    PathBuffer root;
    if (answer == 0 && GetNetDriveRoot(root) == 0) {
      folder = std::string(root.view()) + "HalvMenu\\";
      result = folder;
    }
    result += GetActiveConfigName(folder);
  }

  if (result == kClientRole) {
    StoreRoleTitle(kClientWindowTitle);
    SweepRoleWindows(2, &window);
    if (LockedClientRequest(kClientPageUp, nullptr, result.c_str()) == 0) {
      std::string folder;
      PathBuffer root;
      if (GetInstallRoot(root) == 0) {
        folder = std::string(root.view()) + "gamemenu\\";
        result = folder;
      }
      result += GetActiveConfigName(folder);
      // The run mode is read with a document of its own: the process's facade keeps the
      // dispatcher file, as the modules that link the XML library find it after this call.
      PathBuffer option;
      if (ReadXmlOption(result.c_str(), "OPTIONSET", "MENURUNMODE", nullptr, option, kOptionText) ==
          0)
        mode = run_mode(option);
      StartGameStat();
    }
  }

  PresentRoleWindow(mode, &window);
  return result;
}

}  // namespace vx
