// What the control's bodies ask of the object that hosts them: the ActiveX layer in the
// product, a test double in native tests. A control without a host (not sited yet) has no
// window and ignores size and dialog requests.
#pragma once

#include "platform/ui.h"

namespace vx {

class ControlHost {
 public:
  virtual ~ControlHost() = default;
  // The control's own window, 0 while it has none (owner of the control's message boxes).
  virtual WindowHandle control_window() = 0;
  // Asks the container to give the control this size, in pixels.
  virtual void set_control_size(long cx, long cy) = 0;
  // Creates the dialog of the module's template, runs it modally and destroys it; false when
  // it could not be created.
  virtual bool run_modal_dialog(int template_id) = 0;
};

}  // namespace vx
