// The fixed buffers of the system: 260-byte paths (259 characters and the zero).
#pragma once

#include "platform/fixed_string.h"

namespace vx {

constexpr std::size_t kPathBufferSize = 260;
using PathBuffer = FixedString<kPathBufferSize>;

}  // namespace vx
