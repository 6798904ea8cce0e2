#include "paths/path_helper.h"

#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/modules.h"
#include "platform/platform.h"

namespace vx {
namespace {

constexpr auto npos = std::string_view::npos;

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ".exe" and ".lnk" in any ASCII letter case.
bool is_program(const std::string& name) {
  std::string lower = name;
  LowercaseAscii(lower);
  return ends_with(lower, ".exe") || ends_with(lower, ".lnk");
}

// ".ico" exactly: icons are written with a lower-case extension.
bool is_icon(const std::string& name) { return ends_with(name, ".ico"); }

bool is_directory(FilePort* files, const std::string& path) {
  std::uint32_t a = files->attributes(path.c_str());
  return a != fattr::kInvalid && (a & fattr::kDirectory);
}

// Creates one folder of the chain; a folder that appeared meanwhile is as good as created.
bool create_folder(FilePort* files, const std::string& path) {
  return files->create_directory(path.c_str()) == 0 || is_directory(files, path);
}

bool list_folder(std::vector<std::string>& list, std::string_view folder,
                 bool (*accept)(const std::string&), std::vector<bool>* empty, long* error) {
  long ignored = 0;
  long& result = error ? *error : ignored;
  result = err::kPathNotFound;
  if (folder.empty()) return false;
  list.clear();
  if (empty) empty->clear();
  std::vector<DirEntry> entries;
  result = platform().files->find(child_path(folder, "*.*").c_str(), &entries);
  if (result != 0) return false;
  for (const DirEntry& e : entries) {
    if (e.name == "." || e.name == "..") continue;
    if (e.attributes & fattr::kDirectory) continue;
    if (!accept(e.name)) continue;
    list.push_back(child_path(folder, e.name));
    if (empty) empty->push_back(e.size == 0);
  }
  return true;
}

}  // namespace

CPathHelper& CPathHelper::Instance() {
  static CPathHelper helper;
  return helper;
}

void CPathHelper::JoinPath(std::string& base, std::string_view part) const {
  if (base.empty()) {
    base.assign(part);
    return;
  }
  if (gbk::ends_with_char(base, '\\')) base.pop_back();
  if (part.empty() || part.front() != '\\') base.push_back('\\');
  base.append(part);
}

void CPathHelper::ToBackslashes(std::string& path) const { gbk::replace_char(path, '/', '\\'); }

bool CPathHelper::CreateFolderChain(std::string_view folder) const {
  FilePort* files = platform().files;
  const std::string path(folder);
  // '/' is never a trail byte; '\' can be, so separators are found character by character.
  for (std::size_t i = 0; i < path.size(); i += gbk::char_length(path, i)) {
    if (path[i] != '\\' && path[i] != '/') continue;
    // A path without a drive letter: the empty prefix can be neither found nor created.
    if (i == 0) return false;
    if (i == 2) {
      // The drive root must be there; it is never created.
      if (files->attributes(path.substr(0, 3).c_str()) == fattr::kInvalid) return false;
      continue;
    }
    const std::string prefix = path.substr(0, i);
    if (files->attributes(prefix.c_str()) == fattr::kInvalid && !create_folder(files, prefix))
      return false;
  }
  if (files->attributes(path.c_str()) != fattr::kInvalid) return true;
  return create_folder(files, path);
}

bool CPathHelper::ListProgramFiles(std::vector<std::string>& list, std::string_view folder,
                                   long* error) const {
  return list_folder(list, folder, &is_program, nullptr, error);
}

bool CPathHelper::ListIconFiles(std::vector<std::string>& list, std::string_view folder,
                                std::vector<bool>* empty, long* error) const {
  return list_folder(list, folder, &is_icon, empty, error);
}

long CopyFileWhole(const char* from, const char* to) {
  FilePort* files = platform().files;
  // What is at the target now: nothing, an empty file, or one that holds bytes (or cannot be
  // told, which is kept as such a file would be).
  std::vector<DirEntry> found;
  const long seen = files->find(to, &found);
  const bool nothing_to_keep =
      err::is_not_found(seen) || (seen == 0 && found.size() == 1 && found[0].size == 0 &&
                                  !(found[0].attributes & fattr::kDirectory));
  const long rc = files->copy_file(from, to, false);
  if (rc != 0 && nothing_to_keep) files->delete_file(to);
  return rc;
}

std::string GetModuleFolder() {
  std::string path = platform().modules->own_module_path();
  if (path.empty()) return path;
  remove_file_spec(path);
  if (!gbk::ends_with_char(path, '\\')) path.push_back('\\');
  return path;
}

const char* LowercaseAscii(char* text) {
  if (!text) return "";
  for (char* p = text; *p; ++p) *p = ascii_lower(*p);
  return text;
}

std::string& LowercaseAscii(std::string& text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

std::string_view windows_name(std::string_view name) {
  // '.' and ' ' are never trail bytes.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

bool is_device_name(std::string_view name) {
  std::string base = ascii_lowered(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

namespace {

// Calls take(level) for each level of the path, the empty ones included, in order: '\' and '/'
// separate, but a '\' that is the trail byte of a double-byte character does not (':' and '/'
// are never trail bytes). Stops with false at the first level take refuses.
template <class Take>
bool for_each_level(std::string_view path, Take take) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size();) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (!take(path.substr(start, i - start))) return false;
      start = ++i;
      continue;
    }
    i += gbk::char_length(path, i);
  }
  return true;
}

// A character no file name can hold: the wildcards, the quote, the redirections and the
// control characters. '|' can be a trail byte, so the text is read character by character.
bool holds_forbidden_character(std::string_view path) {
  for (std::size_t i = 0, n = 0; i < path.size(); i += n) {
    n = gbk::char_length(path, i);
    if (n == 1 && (static_cast<unsigned char>(path[i]) < 0x20 ||
                   std::string_view("*?<>|\"").find(path[i]) != npos))
      return true;
  }
  return false;
}

// A path that every reader splits alike: a lead byte without its trail byte ("RPG\x81",
// "\x81/CON") is read by some as one character with the byte after it, or with the separator
// a caller appends, by others as a character of its own.
bool readers_agree(std::string_view path) { return gbk::is_well_formed(path); }

}  // namespace

std::string relative_path_inside(std::string_view path) {
  if (path.empty() || path.find(':') != npos || !readers_agree(path)) return {};
  std::string inside;
  const bool named = for_each_level(path, [&](std::string_view level) {
    const std::string_view name = windows_name(level);
    if (name.empty() || is_device_name(name)) return false;
    if (!inside.empty()) inside.push_back('\\');
    inside.append(name);
    return true;
  });
  return named ? inside : std::string();
}

std::string resolved_path_inside(std::string_view path) {
  if (path.empty() || path.find(':') != npos || !readers_agree(path) ||
      holds_forbidden_character(path))
    return {};
  std::vector<std::string_view> levels;
  std::string_view last;
  const bool inside = for_each_level(path, [&](std::string_view level) {
    last = level;
    if (level.empty() || level == ".") return true;
    if (level == "..") {
      // One level up, as long as that stays in the folder.
      if (levels.empty()) return false;
      levels.pop_back();
      return true;
    }
    const std::string_view name = windows_name(level);
    // "...", ". ." and the like: neither a name nor a step Windows takes the same way always.
    if (name.empty() || is_device_name(name)) return false;
    levels.push_back(name);
    return true;
  });
  // The last level names the file: a final separator, "." or ".." would name a folder.
  if (!inside || last.empty() || last == "." || last == "..") return {};
  std::string resolved;
  for (std::string_view name : levels) {
    if (!resolved.empty()) resolved.push_back('\\');
    resolved.append(name);
  }
  return resolved;
}

std::string child_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!gbk::ends_with_char(path, '\\')) path.push_back('\\');
  path.append(name);
  return path;
}

std::string base_name(std::string_view path) {
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 2;
  // '/' and '.' are never the trail byte of a double-byte character; '\' can be.
  std::size_t slash = gbk::find_last(path, '\\');
  if (slash != npos && slash + 1 > start) start = slash + 1;
  slash = gbk::find_last(path, '/');
  if (slash != npos && slash + 1 > start) start = slash + 1;
  std::string_view name = path.substr(start);
  std::size_t dot = name.rfind('.');
  return std::string(dot == npos ? name : name.substr(0, dot));
}

void remove_file_spec(std::string& path) {
  // `cut` is where the last component begins, its separator included: a leading "\\" or "\"
  // and a drive's "X:\" stay.
  std::size_t i = 0;
  while (i < 2 && i < path.size() && path[i] == '\\') ++i;
  std::size_t cut = i;
  while (i < path.size()) {
    if (path[i] == '\\') {
      cut = i;
    } else if (path[i] == ':') {
      cut = ++i;
      if (i < path.size() && path[i] == '\\') cut = ++i;
      continue;
    }
    i += gbk::char_length(path, i);
  }
  if (cut < path.size()) path.resize(cut);
}

}  // namespace vx
