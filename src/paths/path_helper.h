// Path and folder helpers of the configuration and catalogue code: joining, slash conversion,
// folder-chain creation, the program and icon listings, the module's folder and the name
// rules. Paths are narrow GBK strings; every scan for '\' steps over double-byte characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One process-wide object without state, created on first use.
class CPathHelper {
 public:
  static CPathHelper& Instance();

  // Joins `part` to `base` with exactly one backslash between them, in place: an empty base
  // becomes the part; a final backslash of the base is dropped; a backslash is put in unless
  // the part begins with one.
  void JoinPath(std::string& base, std::string_view part) const;

  // Replaces every '/' of the path by '\', in place.
  void ToBackslashes(std::string& path) const;

  // Creates every missing folder of the path, from the outside in; '\' and '/' both separate
  // folders, as they do for Windows. The drive root is never created; a path without a drive
  // letter that begins with a separator fails at once. True when the folder exists at the end.
  bool CreateFolderChain(std::string_view folder) const;

  // The programs (".exe", ".lnk", in any letter case) and the icons (".ico" in lower case) of
  // a folder, as full paths in the file system's order, names as found. False (list unchanged)
  // for an empty folder path; false (list empty) when the folder cannot be enumerated, or its
  // enumeration broke off. `empty`, when given, receives for each icon of the list whether its
  // file holds 0 bytes, from the same enumeration. `error`, when given, receives 0 for a folder
  // listed, the enumeration's error otherwise (kPathNotFound for an empty folder path); an
  // error for which err::is_not_found holds may be a folder that is not there, or a drive root
  // without entries.
  bool ListProgramFiles(std::vector<std::string>& list, std::string_view folder,
                        long* error = nullptr) const;
  bool ListIconFiles(std::vector<std::string>& list, std::string_view folder,
                     std::vector<bool>* empty = nullptr, long* error = nullptr) const;

  CPathHelper(const CPathHelper&) = delete;
  CPathHelper& operator=(const CPathHelper&) = delete;

 private:
  CPathHelper() = default;
};

// Copies the file `from` over `to`; 0 or the copy's error. A copy that fails removes what it
// left at `to` when nothing was there before or only a file of 0 bytes: a copy broken off part
// way would pass for a whole file. A file that held bytes before is never removed.
long CopyFileWhole(const char* from, const char* to);

// The folder of the module file that holds this code, ending in a backslash.
std::string GetModuleFolder();

// Turns 'A'-'Z' into 'a'-'z' byte by byte, in place; every other byte is left alone. Returns
// the text, or an empty text for none.
const char* LowercaseAscii(char* text);
std::string& LowercaseAscii(std::string& text);

// A name of one folder or file as Windows makes it: without its trailing dots and blanks, which
// Win32 drops from the last name of a path ("RPG.", "RPG " and "RPG. ." all make the folder
// RPG). ".", ".." and "..." give the empty name.
std::string_view windows_name(std::string_view name);

// A name Windows reads as a device in any folder: CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in
// any letter case, with or without an extension.
bool is_device_name(std::string_view name);

// A path relative to a folder, as the folders and files it names are made and found inside that
// folder: '\' and '/' both separate, every name is taken as windows_name gives it, and the
// result is written with '\' ("Net/RPG." gives "Net\RPG"). Empty for a path that may lead out
// of the folder or names no file in it: an empty one, one holding ':' (a drive, or a stream of a
// file), one with a name that is empty once trimmed (a leading, doubled or final separator,
// ".", "..", ". .") or a device name, or one that is no GBK text (a lead byte without its trail
// byte: readers disagree on where its names end).
std::string relative_path_inside(std::string_view path);

// A path relative to a folder, resolved as Windows resolves it once it is appended to the
// folder, and kept only while it names a file inside that folder: '\' and '/' both separate,
// empty and "." levels are dropped (leading and doubled separators among them), ".." takes
// back the level before it, every name is taken as windows_name gives it, and the result is
// written with '\' ("./sub//a/../Night.xml" gives "sub\Night.xml"). Empty for a path that
// leaves the folder or that names no file in it: one whose ".." climbs out, one holding ':'
// (a drive, or a stream of a file), a wildcard, '"', '<', '>', '|' or a control character, a
// name that is empty once trimmed ("...", ". ."), a device name, a last level that is not a
// name (a final separator, ".", ".."), or a text that is no GBK text (a lead byte without its
// trail byte). Applied to its own result it gives that result.
std::string resolved_path_inside(std::string_view path);

// A file inside a folder: the folder, a backslash unless it ends with one, the name.
std::string child_path(std::string_view folder, std::string_view name);

// The file name of a path without its extension, as the C run time splits paths: the text
// after the last '\', '/' or drive colon, up to the last dot ("My.Game.exe" gives "My.Game").
std::string base_name(std::string_view path);

// Removes the last component of a path in place, as the shell's PathRemoveFileSpec does:
// "C:\dir\file" gives "C:\dir", "C:\file" gives "C:\", "file" gives "".
void remove_file_spec(std::string& path);

}  // namespace vx
