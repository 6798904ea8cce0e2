// Paths between the host file system and the Windows side of a test, for both targets: natively
// the POSIX file port gives the drive letters (Z: is the host's root, as under Wine); under
// Wine the Windows paths are real and Wine knows where each lies on the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

// The Windows path (drive Z:) of an absolute host path: "/a/b" gives "Z:\a\b".
std::string windows_path(std::string_view host_path);

// The name a Windows path has on the host file system (bytes as stored, GBK under Wine with
// the zh_CN.GBK locale); on Windows itself, the path unchanged. Empty when the path leads
// nowhere on the host (an unmapped drive).
std::string host_path(std::string_view windows_path);

// Whether the test runs under Wine (never natively).
bool running_under_wine();

// Gives a file the read-only attribute (natively: takes away its write permissions); false
// when that failed.
bool set_read_only(const std::string& windows_path);

// The names directly inside a folder, in the order the real files port lists them, "." and ".."
// left out; none for a folder that cannot be listed.
std::vector<std::string> names_in(const std::string& folder);

}  // namespace vx::test
