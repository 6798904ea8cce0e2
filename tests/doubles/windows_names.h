// Names and paths as Windows compares them: without regard to ASCII case, character by
// character, so a double-byte character only equals itself (81 41 and 81 61 differ).
#pragma once

#include <string_view>

namespace vx::test {

bool same_windows_name(std::string_view a, std::string_view b);

}  // namespace vx::test
