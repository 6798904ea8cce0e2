// The property of a path relative to a folder that the name rule and the readers built on it
// keep: it names a file or folder inside the folder for every reader of it, as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/gbk_model.h"

namespace vx::fuzz {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9 in any case, with any extension, with blanks before
// the extension: a device in every folder.
inline bool is_device(std::string_view level) {
  std::string base = ascii_lower(level.substr(0, level.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.rfind("com", 0) == 0 || base.rfind("lpt", 0) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// The levels of a relative path, split at the backslashes that are characters of their own.
inline std::vector<std::string> levels(std::string_view path) {
  const std::vector<Pos> pos = positions(path);
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' && pos[i] == Pos::kStart)
      out.emplace_back();
    else
      out.back().push_back(path[i]);
  }
  return out;
}

// Why a non-empty relative path might lead out of its folder, name a device, or be read
// otherwise than it is written; null when it does none of these. The path is written with '\'.
inline const char* outside_reason(std::string_view path) {
  const std::vector<Pos> pos = positions(path);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (pos[i] == Pos::kAmbiguous) return "a lead byte before a byte that is no trail byte";
    if (pos[i] == Pos::kTrail) continue;
    if (path[i] == '/') return "a '/' left in";
    if (path[i] == ':') return "a drive or stream colon";
  }
  // It is joined to the folder and may be followed by a separator: a lead byte at its end
  // would take that separator for its trail byte.
  if (pos.back() == Pos::kStart && is_lead(static_cast<unsigned char>(path.back())))
    return "a lead byte at the end";
  for (const std::string& level : levels(path)) {
    if (level.empty()) return "an empty level";
    if (level == "." || level == "..") return "a dot level";
    if (level.back() == '.' || level.back() == ' ') return "a level Windows would trim";
    if (is_device(level)) return "a device name";
  }
  return nullptr;
}

}  // namespace vx::fuzz
