// The control object: its life, and the script methods that hand their call on to the
// configuration, catalogue and statistics code.
#include "control/VantoraOcxCtrl.h"

#include "catalogue/top_pane.h"
#include "config/config_pak.h"
#include "config/menu_clicks.h"
#include "control/control_host.h"
#include "module_state/module_state.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/platform.h"
#include "stats/game_stat.h"

namespace vx {

WindowHandle CVantoraOcxCtrl::owner_window() const { return host_ ? host_->control_window() : 0; }

CVantoraOcxCtrl::CVantoraOcxCtrl() {
  // S_OK and S_FALSE both count as one initialisation to undo; a failure (another apartment
  // model on this thread) is not undone.
  com_initialized_ = platform().com->initialize_apartment() >= 0;
  AddChannelLockInstance();
}

CVantoraOcxCtrl::~CVantoraOcxCtrl() {
  std::uint32_t now = platform().clock->tick();
  if (now - g_dwLastCallTick >= 2000) {
    g_dwLastCallTick = platform().clock->tick();
    ReleaseChannelLockInstance();
    if (com_initialized_) platform().com->uninitialize();
  }
}

long CVantoraOcxCtrl::KVCIO_LeftViewClick(const char* lpItemName) {
  return config::KVCIO_LeftViewClick(lpItemName);
}

long CVantoraOcxCtrl::KVSIO_LeftViewClick(const char* lpOpreations, const char* lpName) {
  return config::KVSIO_LeftViewClick(lpOpreations, lpName);
}

void CVantoraOcxCtrl::KVCIO_ListItemClick(const char* lpGameName, long lType) {
  config::KVCIO_ListItemClick(lpGameName, lType);
}

void CVantoraOcxCtrl::KVSIO_ListItemClick(const char* lpName, bool bDefault) {
  config::KVSIO_ListItemClick(lpName, bDefault);
}

bool CVantoraOcxCtrl::KVSIO_MakeXMLPak() { return config::KVSIO_MakeXMLPak(owner_window()); }

std::string CVantoraOcxCtrl::KVCIO_TopPaneClick(const char* lpLableName) {
  return catalogue::KVCIO_TopPaneClick(lpLableName, owner_window());
}

std::string CVantoraOcxCtrl::KVSIO_TopPaneClick(const char* lpName) {
  return catalogue::KVSIO_TopPaneClick(lpName, owner_window());
}

std::string CVantoraOcxCtrl::KVCIO_GameSortClick(const char* lpGameStr) {
  return GameSortClick(lpGameStr);
}

}  // namespace vx
