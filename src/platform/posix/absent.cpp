#include "platform/errors.h"
#include "platform/posix/ports.h"

namespace vx::posix {

long AbsentRegistry::open_machine_key(const char*, RegAccess, RegKeyHandle*) {
  return err::kFileNotFound;
}

long AbsentRegistry::query_value(RegKeyHandle, const char*, void*, std::uint32_t*) {
  return err::kInvalidHandle;
}

long AbsentKernel::last_error() { return err::kFileNotFound; }

}  // namespace vx::posix
