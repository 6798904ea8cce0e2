// One .ico file for one program file: an icon file is copied, a program module's first icon
// group gives one image written by our icon file writer, anything else gets the shell's icon
// for its file type. Runs on the page thread; the module-wide extraction state makes it
// non-re-entrant.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/icon_file.h"
#include "platform/output_files.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/ui.h"

namespace vx {

// The paths of the extraction in progress and whether the group callback wrote the icon.
struct IconExtractionState {
  std::string source;
  std::string target;
  bool icon_written = false;
  bool file_written = false;   // and the writer wrote the file whole
  bool out_of_memory = false;  // the chosen image could not be copied: no icon is made
  WindowHandle owner = 0;      // of the messages shown while extracting
};
extern IconExtractionState g_IconExtraction;

// Makes the icon file `target` for the program `source`. False when an argument is missing,
// when copying an icon file fails, or when memory ran out on the way (nothing is written then:
// the shell's icon in place of the program's own would never be made again); true otherwise (the
// shell's icon was saved when the module gave none). Messages are owned by `owner` (0: no window).
bool ExtractIconToFile(const char* source, const char* target, WindowHandle owner = 0);

// What an extraction left at its target.
enum class IconFileMade {
  kNone,    // nothing: no file was written whole (one that broke off was removed), or the
            // target names a device (NUL.ico), which keeps no file
  kIcon,    // an icon file written whole by our writer, which never writes an empty one
  kCopied,  // the program's own icon file, copied whole: as empty as the program may be
};

// ExtractIconToFile, telling in `*made` what it left at the target, so that a caller that must
// tell a made icon from a failed one need not look at the file it wrote. Answers what
// ExtractIconToFile answers for the same arguments.
bool ExtractIconToFile(const char* source, const char* target, WindowHandle owner,
                       IconFileMade* made);

// Where ExtractIconToFile would take a program's icon from, decided as it decides, with nothing
// written and no message shown (a damaged image the extraction would report is simply no icon
// of the program's own): the file copied (an icon file), the program's own icon group, or the
// shell's icon for its file type (no usable group, another extension, or no program at all).
enum class IconRoute { kCopy, kOwnIcon, kShellIcon };
IconRoute IconExtractionRoute(const char* source);

// Writes a set as an icon file. A file whose header, entries or images cannot be written
// whole, or whose close fails, is removed; the file is closed on every path. True when it was
// written whole.
bool WriteIconFile(const IconSet& set, const char* path, WindowHandle owner = 0);

// The header's three 16-bit fields, each written on its own; true when each was written whole.
bool WriteIconFileHeader(OutputFile& file, std::uint16_t count);

// Writes an icon, which this call takes over, as a one-image icon file; nothing is written
// when its pixels cannot be read or the file cannot be created, and a file that cannot be
// written whole, or whose close fails, is removed. True when a file was written whole.
bool SaveIconAsPicture(IconHandle icon, const char* path);

// The shell's large icon for the path's file type; none for an empty path.
IconHandle GetFileTypeIcon(const char* path);

// Icon 1 (from 0) of the system shell library.
IconHandle GetDefaultShellIcon();

}  // namespace vx
