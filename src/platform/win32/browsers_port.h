// The browser windows of the machine through the shell automation interfaces.
#pragma once

#include "platform/browsers.h"

namespace vx::win32 {

class Browsers final : public BrowserPort {
 public:
  HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) override;
};

}  // namespace vx::win32
