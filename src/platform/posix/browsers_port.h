// Linux has no shell-window collection: it is never there (tests install a double).
#pragma once

#include "platform/browsers.h"

namespace vx::posix {

class AbsentBrowsers final : public BrowserPort {
 public:
  HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) override {
    if (windows) windows->reset();
    return hr::kClassNotRegistered;
  }
};

}  // namespace vx::posix
