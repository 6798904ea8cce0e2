// Linux has no machine registry: no key is found.
#include "platform/registry.h"

#include <cstdint>

#include "platform/errors.h"

namespace vx::posix {

class AbsentRegistry final : public RegistryPort {
 public:
  long open_machine_key(const char*, RegAccess, RegKeyHandle*) override;
  long query_value(RegKeyHandle, const char*, void*, std::uint32_t*) override;
  void close_key(RegKeyHandle) override {}
};

long AbsentRegistry::open_machine_key(const char*, RegAccess, RegKeyHandle*) {
  return err::kFileNotFound;
}

long AbsentRegistry::query_value(RegKeyHandle, const char*, void*, std::uint32_t*) {
  return err::kInvalidHandle;
}

}  // namespace vx::posix

namespace vx::native {

RegistryPort& registry() {
  static posix::AbsentRegistry port;
  return port;
}

}  // namespace vx::native
