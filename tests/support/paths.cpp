/*
 * Converts host paths by text alone, without checking that they exist, and lists folders through
 * the native file port instead of an installed double.
 */
#include "support/paths.h"

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace vx::test {

std::string windows_path(std::string_view host_path) {
  std::string p(host_path);
  gbk::replace_char(p, '/', '\\');
  return "Z:" + p;
}

std::vector<std::string> names_in(const std::string& folder) {
  // A GBK trail byte can equal a backslash (9C 5C), but never '/', so only the backslash needs the
  // GBK-aware test.
  const bool ends_in_separator =
      !folder.empty() && (gbk::ends_with_char(folder, '\\') || folder.back() == '/');
  const std::string pattern = folder + (ends_in_separator ? "*" : "\\*");
  std::vector<DirEntry> entries;
  native_platform().files->find(pattern.c_str(), &entries);
  std::vector<std::string> names;
  for (const DirEntry& e : entries)
    if (e.name != "." && e.name != "..") names.push_back(e.name);
  return names;
}

}  // namespace vx::test
