// Wine's own programs, which carry icon groups: their Windows paths on either target.
#pragma once

#include <string>

#include "support/paths.h"

namespace vx::test {

// A 32-bit Wine program of the system folder by file name (notepad.exe, winefile.exe,
// winemine.exe, ...): the prefix's system folder under Wine, Wine's program folder natively.
inline std::string wine_program(const std::string& name) {
#ifdef _WIN32
  return "C:\\windows\\system32\\" + name;
#else
  return windows_path("/usr/lib/i386-linux-gnu/wine/i386-windows/" + name);
#endif
}

// A 64-bit Wine program, read as a file on either target.
inline std::string wine_program64(const std::string& name) {
  return windows_path("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/" + name);
}

}  // namespace vx::test
