// Linux has no browser windows: the shell-window collection is a class not registered.
#include "platform/browsers.h"

#include <memory>

#include "platform/errors.h"

namespace vx::posix {

class AbsentBrowsers final : public BrowserPort {
 public:
  HResult open_shell_windows(std::unique_ptr<ShellWindowList>* windows) override {
    if (windows) windows->reset();
    return hr::kClassNotRegistered;
  }
};

}  // namespace vx::posix

namespace vx::native {

BrowserPort& browsers() {
  static posix::AbsentBrowsers port;
  return port;
}

}  // namespace vx::native
