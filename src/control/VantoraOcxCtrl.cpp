#include "control/VantoraOcxCtrl.h"

#include "control/control_host.h"
#include "control/module_state.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/platform.h"

namespace vx {

WindowHandle CVantoraOcxCtrl::owner_window() const { return host_ ? host_->control_window() : 0; }

CVantoraOcxCtrl::CVantoraOcxCtrl() {
  // S_OK and S_FALSE both count as one initialisation to undo; a failure (another apartment
  // model on this thread) is not undone.
  m_bComInitialized = platform().com->initialize_apartment() >= 0;
  AddChannelLockInstance();
}

CVantoraOcxCtrl::~CVantoraOcxCtrl() {
  std::uint32_t now = platform().clock->tick();
  if (now - g_dwLastCallTick >= 2000) {
    g_dwLastCallTick = platform().clock->tick();
    ReleaseChannelLockInstance();
    if (m_bComInitialized) platform().com->uninitialize();
  }
}

}  // namespace vx
