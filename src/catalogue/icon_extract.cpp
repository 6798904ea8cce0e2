#include "catalogue/icon_extract.h"

#include <new>
#include <string_view>

#include "paths/path_helper.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace vx {

IconExtractionState g_IconExtraction;

namespace {

// The extension of a path, from its last dot, as the C run time splits paths: only the
// file name after the last '\', '/' or drive colon is looked at. Lower-cased.
std::string lower_extension(std::string_view path) {
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') start = 2;
  std::size_t slash = gbk::find_last(path, '\\');
  if (slash != std::string_view::npos && slash + 1 > start) start = slash + 1;
  slash = path.rfind('/');
  if (slash != std::string_view::npos && slash + 1 > start) start = slash + 1;
  const std::size_t dot = path.rfind('.');
  std::string ext;
  if (dot != std::string_view::npos && dot >= start) ext = std::string(path.substr(dot));
  return LowercaseAscii(ext);
}

void show(WindowHandle owner, const char* text, const char* caption) {
  platform().ui->message_box(owner, text, caption, mb::kOk);
}

// A file whose writing broke off (a full disk, a lost network drive) is removed once closed:
// left as it is, it would pass for a made icon and be copied to every client.
void remove_broken(const char* path) { platform().files->delete_file(path); }

// The icon group `group` of a loaded module, every image copied (ReadIconGroup's work on a
// module its caller holds).
std::unique_ptr<IconSet> read_group(ResourceModule module, const char* module_path,
                                    const ResourceName& group, std::uint32_t* chosen,
                                    WindowHandle owner) {
  ResourcePort* resources = platform().resources;
  std::string_view directory;
  std::vector<std::uint16_t> ids;
  // A group without images has nothing to give: the caller falls back as for a missing one.
  if (!resources->find(module, ResourceType::kGroupIcon, group, &directory) ||
      !ParseIconGroup(directory, &ids) || ids.empty())
    return nullptr;

  std::unique_ptr<IconSet> set;
  try {
    set = std::make_unique<IconSet>();
    set->images.resize(ids.size());
  } catch (const std::bad_alloc&) {
    show(owner, "内存分配出错!", module_path);
    return nullptr;
  }
  set->module_path.assign(module_path);
  set->image_count = static_cast<std::uint32_t>(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::string_view image;
    if (!resources->find(module, ResourceType::kIcon, ResourceName::number(ids[i]), &image))
      return nullptr;
    if (!FillIconSetImage(image, &set->images[i])) {
      show(owner, "转换成图标内部格式时出错!", module_path);
      return nullptr;
    }
  }
  *chosen = ChooseIconImage(*set, *chosen);
  return set;
}

// Whether icon groups of a file with this extension are read at all: for any other the shell's
// icon is saved.
bool reads_groups(const std::string& ext) {
  return ext == ".exe" || ext == ".dll" || ext == ".icl";
}

// Called once per icon group of the loaded module (only of a file whose groups are read) until
// it stops the enumeration; the first usable group decides. The group is read from the module
// the enumeration runs on: a program is loaded once per extraction.
bool visit_group(ResourceModule module, const ResourceName& group) {
  IconExtractionState& state = g_IconExtraction;
  std::uint32_t chosen = 0;
  std::unique_ptr<IconSet> read =
      read_group(module, state.source.c_str(), group, &chosen, state.owner);
  // Nothing is written for this module: the fallback runs.
  if (!read) return false;
  IconSet one;
  try {
    one.module_path = read->module_path;
    one.image_count = 1;
    one.images.push_back(read->images[chosen]);  // the image bytes stay shared
  } catch (const std::bad_alloc&) {
    return true;  // try the next group
  }
  WriteIconFile(one, state.target.c_str(), state.owner);
  state.icon_written = true;
  return false;
}

}  // namespace

bool ExtractIconToFile(const char* source, const char* target, WindowHandle owner) {
  if (!source || !target) return false;
  IconExtractionState& state = g_IconExtraction;
  state.source = source;
  state.target = target;
  state.owner = owner;
  const std::string ext = lower_extension(state.source);
  if (ext == ".ico") return platform().files->copy_file(source, target, false) == 0;

  // A file of another extension would stop at its first group with nothing written, or have
  // none, or not load: the shell's icon either way, so it is not loaded at all.
  if (reads_groups(ext)) {
    ResourcePort* resources = platform().resources;
    ResourceModuleOwner module(resources, resources->load_data_file(source));
    if (module) {
      state.icon_written = false;
      const ResourceModule loaded = module.get();
      if (resources->enum_names(
              loaded, ResourceType::kGroupIcon,
              [loaded](const ResourceName& group) { return visit_group(loaded, group); }))
        return false;  // every group was passed over
      if (state.icon_written) return true;
    }
  }
  IconHandle icon = GetFileTypeIcon(source);
  if (!icon) icon = GetDefaultShellIcon();
  SaveIconAsPicture(icon, target);
  return true;
}

IconRoute IconExtractionRoute(const char* source, WindowHandle owner) {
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
    own = read_group(loaded, source, group, &chosen, owner) != nullptr;
    return false;
  });
  return own ? IconRoute::kOwnIcon : IconRoute::kShellIcon;
}

std::unique_ptr<IconSet> ReadIconGroup(const char* module_path, const ResourceName& group,
                                       std::uint32_t* chosen, WindowHandle owner) {
  ResourcePort* resources = platform().resources;
  ResourceModuleOwner module(resources, resources->load_data_file(module_path));
  if (!module) return nullptr;
  return read_group(module.get(), module_path, group, chosen, owner);
}

bool WriteIconFileHeader(OutputFile& file, std::uint16_t count) {
  unsigned char header[kIconFileHeaderSize];
  IconFileHeader(count, header);
  for (std::size_t field = 0; field < kIconFileHeaderSize; field += 2)
    if (!file.write_all(header + field, 2)) return false;
  return true;
}

void WriteIconFile(const IconSet& set, const char* path, WindowHandle owner) {
  OutputFilePort* files = platform().output_files;
  bool whole = false;
  {
    OutputFile file(files, files->create(path));
    if (!file) {
      show(owner, "文件建立时出错!", path);
      return;
    }
    if (!WriteIconFileHeader(file, static_cast<std::uint16_t>(set.image_count))) {
      show(owner, "写图标文件头时出错!", path);
    } else {
      // The first piece that cannot be written ends the file, without a message.
      whole = true;
      for (const std::string& piece : IconFilePieces(set)) {
        if (!file.write_all(piece.data(), piece.size())) {
          whole = false;
          break;
        }
      }
    }
  }
  if (!whole) remove_broken(path);
}

void SaveIconAsPicture(IconHandle icon, const char* path) {
  if (!icon) return;
  ShellPort* shell = platform().shell;
  IconOwner owned(shell, icon);  // taken over whatever happens next
  if (!path) return;
  IconPixels pixels;
  if (!shell->icon_pixels(icon, &pixels)) return;
  const std::string bytes = IconFileFromPixels(pixels);
  if (bytes.empty()) return;
  OutputFilePort* files = platform().output_files;
  bool whole;
  {
    OutputFile file(files, files->create(path));
    if (!file) return;
    whole = file.write_all(bytes.data(), bytes.size());
  }
  if (!whole) remove_broken(path);
}

IconHandle GetFileTypeIcon(const char* path) {
  if (!path || !*path) return 0;
  return platform().shell->file_type_icon(path);
}

IconHandle GetDefaultShellIcon() { return platform().shell->extract_icon("shell32.dll", 1); }

}  // namespace vx
