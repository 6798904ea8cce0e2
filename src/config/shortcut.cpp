#include "config/shortcut.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/platform.h"
#include "platform/shell.h"

namespace vx {

std::string ResolveShortcut(const char* lpPath) {
  if (!lpPath || !*lpPath) return {};
  const std::size_t n = std::strlen(lpPath);
  // Only the last three characters count: no dot is required.
  if (n < 3 || ascii_lower(lpPath[n - 3]) != 'l' || ascii_lower(lpPath[n - 2]) != 'n' ||
      ascii_lower(lpPath[n - 1]) != 'k')
    return lpPath;
  return platform().shell->link_target(lpPath);
}

}  // namespace vx
