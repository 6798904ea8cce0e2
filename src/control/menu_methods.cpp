// The configuration methods: thin forwards into the configuration code.
#include "config/config_pak.h"
#include "config/menu_clicks.h"
#include "control/VantoraOcxCtrl.h"
#include "control/control_host.h"

namespace vx {

long CVantoraOcxCtrl::KVCIO_LeftViewClick(const char* lpItemName) {
  // The config:: qualifier is needed here and in the forwards below: inside the member, the bare
  // name finds the member itself, and this call would recurse without end.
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

// The configuration function takes a window, so this forward adds the control's own.
bool CVantoraOcxCtrl::KVSIO_MakeXMLPak() { return config::KVSIO_MakeXMLPak(owner_window()); }

}  // namespace vx
