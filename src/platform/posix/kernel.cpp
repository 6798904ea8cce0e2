// Linux has none of the named kernel objects of the channel: each is absent.
#include "platform/kernel.h"

#include <cstddef>
#include <cstdint>

#include "platform/errors.h"

namespace vx::posix {

class AbsentKernel final : public KernelPort {
 public:
  KernelHandle open_event(const char*) override { return 0; }
  KernelHandle open_mapping(const char*) override { return 0; }
  void* map_view(KernelHandle, std::size_t) override { return nullptr; }
  void unmap_view(void*) override {}
  bool set_event(KernelHandle) override { return false; }
  bool reset_event(KernelHandle) override { return false; }
  WaitResult wait(KernelHandle, std::uint32_t) override { return WaitResult::kFailed; }
  void close(KernelHandle) override {}
  long last_error() override;
};

long AbsentKernel::last_error() { return err::kFileNotFound; }

}  // namespace vx::posix

namespace vx::native {

KernelPort& kernel() {
  static posix::AbsentKernel port;
  return port;
}

}  // namespace vx::native
