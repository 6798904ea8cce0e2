#include "admin/check_icons.h"

#include <cstdint>
#include <set>

#include "admin/console.h"
#include "catalogue/icon_extract.h"
#include "config/shortcut.h"
#include "paths/path_helper.h"
#include "platform/ascii.h"
#include "platform/com.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace vx::admin {
namespace {

// Folders nested deeper than this are not walked (a link looping back into the tree).
constexpr int kMaxDepth = 32;

std::string file_name(const std::string& path) {
  const std::size_t slash = gbk::find_last(path, '\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += separator;
    out += item;
  }
  return out;
}

// The entries of a folder, "." and ".." left out; empty when it cannot be listed.
std::vector<DirEntry> entries_of(const std::string& folder) {
  std::vector<DirEntry> entries, named;
  if (platform().files->find(child_path(folder, "*.*").c_str(), &entries) != 0) return named;
  for (DirEntry& e : entries)
    if (e.name != "." && e.name != "..") named.push_back(std::move(e));
  return named;
}

bool is_directory(const DirEntry& e) { return (e.attributes & fattr::kDirectory) != 0; }

struct Size {
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};

void add_size(const std::string& folder, int depth, Size* size) {
  for (const DirEntry& e : entries_of(folder)) {
    if (!is_directory(e)) {
      size->bytes += e.size;
      ++size->files;
    } else if (depth < kMaxDepth) {
      add_size(child_path(folder, e.name), depth + 1, size);
    }
  }
}

std::string size_text(std::uint64_t bytes) {
  if (bytes < 1024) return format("%lu 字节", static_cast<unsigned long>(bytes));
  if (bytes < 1024 * 1024) return format("%.1f KB", bytes / 1024.0);
  return format("%.1f MB", bytes / (1024.0 * 1024.0));
}

// Folder names as Windows compares them: without regard to ASCII case. A trail byte belongs to
// its double-byte character and is no letter (網 is BE 57: lowered, it would be another name).
std::string folded(std::string name) {
  for (std::size_t i = 0; i < name.size(); i += gbk::char_length(name, i))
    if (gbk::char_length(name, i) == 1) name[i] = ascii_lower(name[i]);
  return name;
}

struct Owned {
  std::set<std::string> folders;  // the views' icon folders, relative to the root, folded
  std::set<std::string> above;    // the folders above them
};

void walk(Report& r, const char* kind, const std::string& root, const std::string& relative,
          const Owned& owned, int depth) {
  for (const DirEntry& e : entries_of(relative.empty() ? root : child_path(root, relative))) {
    if (!is_directory(e)) continue;
    const std::string child = relative.empty() ? e.name : relative + "\\" + e.name;
    const std::string key = folded(child);
    if (owned.folders.count(key) || owned.above.count(key)) {
      // A view's own folder holds only its icons: a folder inside it is no view's either.
      if (depth < kMaxDepth) walk(r, kind, root, child, owned, depth + 1);
      continue;
    }
    const std::string path = child_path(root, child);
    Size size;
    add_size(path, 0, &size);
    const bool shared = std::string(kind) == "shared";
    r.Add(std::string("leftover:") + kind + ":" + child, Level::kWarning,
          format("%s图标目录 %s 不属于视图文件中的任何视图 (%lu 个文件, %s)",
                 shared ? "共享" : "本地", path.c_str(), static_cast<unsigned long>(size.files),
                 size_text(size.bytes).c_str()),
          "这是删除或改名的视图留下的; 不再需要时删除这个目录",
          {Text("path", path), Text("kind", kind),
           Number("files", static_cast<std::int64_t>(size.files)),
           Number("bytes", static_cast<std::int64_t>(size.bytes))});
  }
}

}  // namespace

void CheckShellIcons(Report& r, const std::string& view, const std::string& folder,
                     const std::vector<std::string>& programs) {
  // Shortcuts are read through the shell's COM objects.
  ComPort& com = *platform().com;
  const bool com_up = com.initialize_apartment() >= 0;
  std::vector<std::string> named;
  for (const std::string& program : programs) {
    const std::string source = ResolveShortcut(program.c_str());
    if (IconExtractionRoute(source.c_str()) != IconRoute::kShellIcon) continue;
    std::string shown = file_name(program);
    if (source.empty())
      shown += " (快捷方式无法读取)";
    else if (source != program)
      shown += " -> " + source;
    named.push_back(shown);
  }
  if (com_up) com.uninitialize();
  if (named.empty()) return;
  r.Add("shell_icons:" + view, Level::kWarning,
        format("视图 %s 有 %lu 个程序没有自己的图标, 菜单中显示外壳的图标: ", view.c_str(),
               static_cast<unsigned long>(named.size())) +
            joined(named, ", "),
        "换成带图标的游戏程序 (.exe), 或让快捷方式指向游戏的 .exe 本身",
        {Text("name", view), Text("folder", folder),
         Number("count", static_cast<std::int64_t>(named.size())),
         Text("programs", joined(named, "\n"))});
}

void CheckLeftoverIcons(Report& r, const char* kind, const std::string& root,
                        const std::vector<std::string>& views) {
  Owned owned;
  for (const std::string& view : views) {
    const std::string folder = CategoryFolderName(view);
    if (folder.empty()) continue;
    const std::string key = folded(folder);
    owned.folders.insert(key);
    for (std::size_t at = gbk::find_last(key, '\\'); at != std::string::npos && at > 0;
         at = gbk::find_last(std::string_view(key).substr(0, at), '\\'))
      owned.above.insert(key.substr(0, at));
  }
  walk(r, kind, root, "", owned, 0);
}

}  // namespace vx::admin
