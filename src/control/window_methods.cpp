// The script methods that only touch the browser window.
#include "control/VantoraOcxCtrl.h"
#include "control/browser_windows.h"

namespace vx {

long CVantoraOcxCtrl::KVCIO_EscF11KeyDown() {
  PresentRoleWindow(0);
  return 0;
}

void CVantoraOcxCtrl::KVCIO_ChangeIEName() {}

}  // namespace vx
