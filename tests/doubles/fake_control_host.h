// Records what the control's bodies ask of their host: size requests and dialogs.
#pragma once

#include <utility>
#include <vector>

#include "control/control_host.h"

namespace vx::test {

// Keeps size requests and dialog ids in two separate lists, each in call order with repeats, so
// the order between a resize and a dialog is not recorded.
class FakeControlHost final : public ControlHost {
 public:
  explicit FakeControlHost(WindowHandle window = 0) : window_(window) {}
  WindowHandle control_window() override { return window_; }
  void set_control_size(long cx, long cy) override { sizes_.emplace_back(cx, cy); }
  // Returns at once with the preset answer, true unless set_dialog_result has changed it.
  bool run_modal_dialog(int template_id) override {
    dialogs_.push_back(template_id);
    return dialog_result_;
  }
  void set_dialog_result(bool ok) { dialog_result_ = ok; }

  const std::vector<std::pair<long, long>>& sizes() const { return sizes_; }
  const std::vector<int>& dialogs() const { return dialogs_; }

 private:
  WindowHandle window_;
  bool dialog_result_ = true;
  std::vector<std::pair<long, long>> sizes_;
  std::vector<int> dialogs_;
};

}  // namespace vx::test
