#include "catalogue/icon_extract.h"

#include <new>
#include <optional>
#include <string_view>

#include "paths/path_helper.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace vx {

IconExtractionState g_IconExtraction;

namespace {

// Where the file name of a path starts, as the C run time splits paths: after the last '\',
// '/' or drive colon.
std::size_t file_name_start(std::string_view path) {
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 2;
  std::size_t slash = gbk::find_last(path, '\\');
  if (slash != std::string_view::npos && slash + 1 > start) start = slash + 1;
  slash = path.rfind('/');
  if (slash != std::string_view::npos && slash + 1 > start) start = slash + 1;
  return start;
}

// The extension of a path, from the last dot of its file name. Lower-cased.
std::string lower_extension(std::string_view path) {
  const std::size_t start = file_name_start(path);
  const std::size_t dot = path.rfind('.');
  std::string ext;
  if (dot != std::string_view::npos && dot >= start) ext = std::string(path.substr(dot));
  return LowercaseAscii(ext);
}

// The directory entries of a set, one write each; false at the first that fails.
bool write_entries(OutputFile& file, const IconSet& set) {
  std::uint32_t offset =
      static_cast<std::uint32_t>(kIconFileHeaderSize + kIconDirEntrySize * set.images.size());
  for (const IconSetImage& image : set.images) {
    unsigned char entry[kIconDirEntrySize];
    IconDirEntry(image, offset, entry);
    if (!file.write_all(entry, sizeof(entry))) return false;
    offset += image.byte_count;
  }
  return true;
}

// The images of a set, one write each, from their own bytes: a bitmap's image-size field is 0
// while it is written, then restored. False at the first that fails.
bool write_images(OutputFile& file, const IconSet& set) {
  for (const IconSetImage& image : set.images) {
    std::string& bytes = *image.bytes;
    bool written;
    if (image.png) {
      written = file.write_all(bytes.data(), image.byte_count);
    } else {
      const std::uint32_t size_field = load_le32(&bytes[kImageSizeField]);
      store_le32(&bytes[kImageSizeField], 0);
      written = file.write_all(bytes.data(), image.byte_count);
      store_le32(&bytes[kImageSizeField], size_field);
    }
    if (!written) return false;
  }
  return true;
}

void show(WindowHandle owner, const char* text, const char* caption) {
  platform().ui->message_box(owner, text, caption, mb::kOk);
}

// The owner of the messages an extraction shows; none when a route is only told, which shows
// nothing (no icon is being made, and no one may be there to click).
using MessageOwner = std::optional<WindowHandle>;

void show(const MessageOwner& owner, const char* text, const char* caption) {
  if (owner) show(*owner, text, caption);
}

// A file whose writing broke off (a full disk, a lost network drive) is removed once closed:
// left as it is, it would pass for a made icon and be copied to every client.
void remove_broken(const char* path) { platform().files->delete_file(path); }

// How reading a group went: its chosen image copied, nothing usable in it (the shell's icon is
// saved instead), or no memory for the copy (the program gets no icon at all).
enum class GroupRead { kRead, kUnusable, kNoMemory };

// The chosen image of the icon group `group` of a loaded module, in a one-image set: the last
// image of width 32 and colour depth 8, 16 or 24, else image `chosen`. The choice is made on each
// image's header where the module holds it; only the chosen image is copied, once, so a group that
// names one image many times costs no more memory than one naming it once.
GroupRead read_group(ResourceModule module, const char* module_path, const ResourceName& group,
                     std::uint32_t* chosen, const MessageOwner& owner,
                     std::unique_ptr<IconSet>* out) {
  ResourcePort* resources = platform().resources;
  std::string_view directory;
  std::size_t count = 0;
  // A group without images has nothing to give: the caller falls back as for a missing one.
  if (!resources->find(module, ResourceType::kGroupIcon, group, &directory) ||
      !IconGroupCount(directory, &count) || count == 0)
    return GroupRead::kUnusable;

  std::uint32_t pick = *chosen;
  std::string_view picked;
  bool preferred = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view image;
    IconSetImage fields;
    if (!resources->find(module, ResourceType::kIcon,
                         ResourceName::number(IconGroupImageId(directory, i)), &image))
      return GroupRead::kUnusable;
    if (!ReadIconImageFields(image, &fields)) {
      show(owner, "转换成图标内部格式时出错!", module_path);
      return GroupRead::kUnusable;
    }
    if (IsPreferredIconImage(fields)) {
      pick = static_cast<std::uint32_t>(i);
      picked = image;
      preferred = true;
    } else if (!preferred && i == *chosen) {
      picked = image;
    }
  }
  if (!preferred && *chosen >= count) return GroupRead::kUnusable;

  try {
    auto set = std::make_unique<IconSet>();
    set->images.emplace_back();
    FillIconSetImage(picked, &set->images[0]);
    set->module_path.assign(module_path);
    set->image_count = 1;
    *out = std::move(set);
  } catch (const std::bad_alloc&) {
    show(owner, "内存分配出错!", module_path);
    return GroupRead::kNoMemory;
  }
  *chosen = pick;
  return GroupRead::kRead;
}

// Whether icon groups of a file with this extension are read at all: for any other the shell's
// icon is saved.
bool reads_groups(const std::string& ext) {
  return ext == ".exe" || ext == ".dll" || ext == ".icl";
}

// Called for the first icon group of the loaded module (only of a file whose groups are read);
// it always stops the enumeration. The group is read from the module the enumeration runs on:
// a program is loaded once per extraction.
bool visit_group(ResourceModule module, const ResourceName& group) {
  IconExtractionState& state = g_IconExtraction;
  std::uint32_t chosen = 0;
  std::unique_ptr<IconSet> one;
  switch (read_group(module, state.source.c_str(), group, &chosen, state.owner, &one)) {
    case GroupRead::kRead:
      state.file_written = WriteIconFile(*one, state.target.c_str(), state.owner);
      state.icon_written = true;
      break;
    case GroupRead::kNoMemory:
      state.out_of_memory = true;
      break;
    case GroupRead::kUnusable:
      break;  // nothing is written for this module: the fallback runs
  }
  return false;
}

// ExtractIconToFile's work, on paths that are given.
bool extract_icon(const char* source, const char* target, WindowHandle owner, IconFileMade* made) {
  IconExtractionState& state = g_IconExtraction;
  state.source = source;
  state.target = target;
  state.owner = owner;
  const std::string ext = lower_extension(state.source);
  // An icon file is copied; a copy that breaks off leaves no part of an icon behind.
  if (ext == ".ico") {
    if (CopyFileWhole(source, target) != 0) return false;
    *made = IconFileMade::kCopied;
    return true;
  }

  // A file of another extension would stop at its first group with nothing written, or have
  // none, or not load: the shell's icon either way, so it is not loaded at all.
  if (reads_groups(ext)) {
    ResourcePort* resources = platform().resources;
    ResourceModuleOwner module(resources, resources->load_data_file(source));
    if (module) {
      state.icon_written = false;
      state.file_written = false;
      state.out_of_memory = false;
      const ResourceModule loaded = module.get();
      resources->enum_names(loaded, ResourceType::kGroupIcon, [loaded](const ResourceName& group) {
        // Nothing thrown may cross the enumeration; a program whose group could not be read
        // for want of memory has no icon yet, and the shell's would stand for it for good.
        try {
          return visit_group(loaded, group);
        } catch (const std::bad_alloc&) {
          g_IconExtraction.out_of_memory = true;
          return false;
        }
      });
      if (state.out_of_memory) return false;
      if (state.icon_written) {
        if (state.file_written) *made = IconFileMade::kIcon;
        return true;
      }
    }
  }
  IconHandle icon = GetFileTypeIcon(source);
  if (!icon) icon = GetDefaultShellIcon();
  if (SaveIconAsPicture(icon, target)) *made = IconFileMade::kIcon;
  return true;
}

}  // namespace

bool ExtractIconToFile(const char* source, const char* target, WindowHandle owner) {
  IconFileMade made;
  return ExtractIconToFile(source, target, owner, &made);
}

bool ExtractIconToFile(const char* source, const char* target, WindowHandle owner,
                       IconFileMade* made) {
  *made = IconFileMade::kNone;
  if (!source || !target) return false;
  // An icon that could not be made for want of memory is not made: nothing is written that a
  // later extraction would take for it.
  try {
    // A device of the target's name (NUL.ico) takes every byte and keeps no file.
    const std::string_view path(target);
    const bool device = is_device_name(path.substr(file_name_start(path)));
    const bool answer = extract_icon(source, target, owner, made);
    if (device) *made = IconFileMade::kNone;
    return answer;
  } catch (const std::bad_alloc&) {
    *made = IconFileMade::kNone;
    return false;
  }
}

IconRoute IconExtractionRoute(const char* source) {
  if (!source) return IconRoute::kShellIcon;
  const std::string ext = lower_extension(source);
  if (ext == ".ico") return IconRoute::kCopy;
  if (!reads_groups(ext)) return IconRoute::kShellIcon;
  ResourcePort* resources = platform().resources;
  ResourceModuleOwner module(resources, resources->load_data_file(source));
  if (!module) return IconRoute::kShellIcon;
  // The first group decides, as in the extraction's group callback.
  bool own = false;
  const ResourceModule loaded = module.get();
  resources->enum_names(loaded, ResourceType::kGroupIcon, [&](const ResourceName& group) {
    std::uint32_t chosen = 0;
    std::unique_ptr<IconSet> one;
    own = read_group(loaded, source, group, &chosen, std::nullopt, &one) == GroupRead::kRead;
    return false;
  });
  return own ? IconRoute::kOwnIcon : IconRoute::kShellIcon;
}

bool WriteIconFileHeader(OutputFile& file, std::uint16_t count) {
  unsigned char header[kIconFileHeaderSize];
  IconFileHeader(count, header);
  for (std::size_t field = 0; field < kIconFileHeaderSize; field += 2)
    if (!file.write_all(header + field, 2)) return false;
  return true;
}

bool WriteIconFile(const IconSet& set, const char* path, WindowHandle owner) {
  OutputFilePort* files = platform().output_files;
  bool whole = false;
  {
    OutputFile file(files, files->create(path));
    if (!file) {
      show(owner, "文件建立时出错!", path);
      return false;
    }
    if (!WriteIconFileHeader(file, static_cast<std::uint16_t>(set.image_count))) {
      show(owner, "写图标文件头时出错!", path);
    } else {
      // The first entry or image that cannot be written ends the file, without a message.
      whole = write_entries(file, set) && write_images(file, set);
    }
    // A close that fails may have lost the last bytes written (a network drive's cache).
    if (!file.close()) whole = false;
  }
  if (!whole) remove_broken(path);
  return whole;
}

bool SaveIconAsPicture(IconHandle icon, const char* path) {
  if (!icon) return false;
  ShellPort* shell = platform().shell;
  IconOwner owned(shell, icon);  // taken over whatever happens next
  if (!path) return false;
  IconPixels pixels;
  if (!shell->icon_pixels(icon, &pixels)) return false;
  const std::string bytes = IconFileFromPixels(pixels);
  if (bytes.empty()) return false;
  OutputFilePort* files = platform().output_files;
  bool whole;
  {
    OutputFile file(files, files->create(path));
    if (!file) return false;
    whole = file.write_all(bytes.data(), bytes.size());
    if (!file.close()) whole = false;
  }
  if (!whole) remove_broken(path);
  return whole;
}

IconHandle GetFileTypeIcon(const char* path) {
  if (!path || !*path) return 0;
  return platform().shell->file_type_icon(path);
}

IconHandle GetDefaultShellIcon() { return platform().shell->extract_icon("shell32.dll", 1); }

}  // namespace vx
