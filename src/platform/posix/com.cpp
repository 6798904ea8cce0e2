// Linux has no COM: initialising an apartment succeeds and does nothing.
#include "platform/com.h"

#include <cstdint>

namespace vx::posix {

class NoCom final : public ComPort {
 public:
  std::int32_t initialize_apartment() override { return 0; }
  void uninitialize() override {}
};

}  // namespace vx::posix

namespace vx::native {

ComPort& com() {
  static posix::NoCom port;
  return port;
}

}  // namespace vx::native
