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

// What Windows opens for a path relative to a folder once it is appended to the folder, read
// without the rule under test: '\' and '/' of their own separate; empty and "." levels are
// passed over; ".." goes one level up, and out of the folder when there is none left; a name
// is taken without its trailing dots and blanks.
struct Resolution {
  enum State { kFile, kOutside, kFolder, kUnclear } state = kUnclear;
  std::string path;  // for kFile: the levels below the folder, joined with '\'
};

inline Resolution windows_resolution(std::string_view path) {
  Resolution r;
  const std::vector<Pos> pos = positions(path);
  for (std::size_t i = 0; i < path.size(); ++i)
    if (pos[i] == Pos::kAmbiguous) return r;  // readers split it differently
  if (!path.empty() && pos.back() == Pos::kStart &&
      is_lead(static_cast<unsigned char>(path.back())))
    return r;
  std::string slashed(path);
  for (std::size_t i = 0; i < slashed.size(); ++i)
    if (slashed[i] == '/') slashed[i] = '\\';  // '/' is never a trail byte
  std::vector<std::string> kept;
  std::string last;
  for (const std::string& level : levels(slashed)) {
    last = level;
    if (level.empty() || level == ".") continue;
    if (level == "..") {
      if (kept.empty()) {
        r.state = Resolution::kOutside;
        return r;
      }
      kept.pop_back();
      continue;
    }
    std::string name = level;
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    if (name.empty()) return r;  // "...", ". .": taken otherwise by different layers
    kept.push_back(name);
  }
  if (last.empty() || last == "." || last == "..") {
    r.state = Resolution::kFolder;
    return r;
  }
  r.state = Resolution::kFile;
  for (const std::string& name : kept) r.path += (r.path.empty() ? "" : "\\") + name;
  return r;
}

// The file a dispatcher name gives inside its folder, empty when it gives none: what Windows
// opens, unless the name leads out, names a folder, or holds what no file name can (a drive or
// stream colon, a wildcard, a quote, a redirection, a control character, a device name at any
// level).
inline std::string file_inside(std::string_view path) {
  if (path.find(':') != std::string_view::npos) return {};
  const std::vector<Pos> pos = positions(path);
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (pos[i] == Pos::kStart &&
        (c < 0x20 || std::string_view("*?<>|\"").find(path[i]) != std::string_view::npos))
      return {};
  }
  std::string slashed(path);
  for (char& c : slashed)
    if (c == '/') c = '\\';
  for (const std::string& level : levels(slashed))
    if (is_device(level)) return {};
  const Resolution r = windows_resolution(path);
  return r.state == Resolution::kFile ? r.path : std::string();
}

}  // namespace vx::fuzz
