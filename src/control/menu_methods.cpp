// The left-view and list-item methods: thin forwards into the configuration code.
#include "config/menu_clicks.h"
#include "control/VantoraOcxCtrl.h"

namespace vx {

long CVantoraOcxCtrl::KVCIO_LeftViewClick(const char* lpItemName) {
  return config::KVCIO_LeftViewClick(lpItemName);
}

long CVantoraOcxCtrl::KVSIO_LeftViewClick(const char* lpOpreations, const char* lpName) {
  return config::KVSIO_LeftViewClick(lpOpreations, lpName);
}

void CVantoraOcxCtrl::KVSIO_ListItemClick(const char* lpName, bool bDefault) {
  config::KVSIO_ListItemClick(lpName, bDefault);
}

}  // namespace vx
