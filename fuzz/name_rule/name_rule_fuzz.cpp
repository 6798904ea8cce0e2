// The rules for names relative to a folder, on any bytes: relative_path_inside (category
// folders), which keeps every level of a name or refuses it, and resolved_path_inside
// (dispatcher names), which resolves it as Windows does inside the folder. A name either keeps
// never leads out of its folder, names no device and is read alike by every reader
// (inside.h); a resolved name is the file Windows opens for the name given; each of its levels is a
// level of the name as given (a '\' trail byte never separates, no text is made up), in the given
// order, all of them for the strict rule; no character no file name can hold is left in a resolved
// name; and each rule keeps its own result as it is. The input is the name's bytes when its first
// byte is even, or a name made of the pieces of names.h.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/gbk_model.h"
#include "common/inside.h"
#include "common/names.h"
#include "paths/path_helper.h"

namespace {

// The levels of a name as given, split at '\' and '/' characters of their own, each as
// Windows keeps it (without trailing dots and blanks).
std::vector<std::string> given_levels(const std::string& name) {
  const std::vector<vx::fuzz::Pos> pos = vx::fuzz::positions(name);
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((name[i] == '\\' || name[i] == '/') && pos[i] != vx::fuzz::Pos::kTrail)
      out.emplace_back();
    else
      out.back().push_back(name[i]);
  }
  for (std::string& level : out) {
    while (!level.empty() && (level.back() == '.' || level.back() == ' ')) level.pop_back();
  }
  return out;
}

[[noreturn]] void fail(const char* what, const std::string& name, const std::string& kept) {
  std::fprintf(stderr, "name: [%s]\nkept: [%s]\n", name.c_str(), kept.c_str());
  vx::fuzz::fail(what);
}

void check_rule(std::string (*rule)(std::string_view), const std::string& name, bool resolves) {
  const std::string kept = rule(name);
  if (kept.empty()) return;

  if (const char* why = vx::fuzz::outside_reason(kept)) fail(why, name, kept);
  // Every level kept is one of the name's, in their order; the strict rule keeps them all.
  const std::vector<std::string> given = given_levels(name);
  const std::vector<std::string> levels = vx::fuzz::levels(kept);
  std::size_t next = 0;
  for (const std::string& level : levels) {
    while (next < given.size() && given[next] != level) ++next;
    if (next == given.size()) fail("a level the name does not have", name, kept);
    ++next;
  }
  if (!resolves && levels != given) fail("a level was dropped", name, kept);
  if (resolves) {
    // The file Windows opens for the name inside the folder, and no other.
    const vx::fuzz::Resolution windows = vx::fuzz::windows_resolution(name);
    if (windows.state == vx::fuzz::Resolution::kOutside)
      fail("Windows leaves the folder", name, kept);
    if (windows.state != vx::fuzz::Resolution::kFile) fail("Windows opens no file", name, kept);
    if (windows.path != kept) fail("Windows opens another file", name, kept);
    const std::vector<vx::fuzz::Pos> pos = vx::fuzz::positions(kept);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const auto c = static_cast<unsigned char>(kept[i]);
      if (pos[i] == vx::fuzz::Pos::kStart && (c < 0x20 || std::strchr("*?<>|\"", c)))
        fail("a character no file name holds", name, kept);
    }
  }
  if (rule(kept) != kept) fail("the rule changes its own result", name, kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name;
  if (size > 0 && data[0] % 2 == 0) {
    name.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    FuzzedDataProvider in(data, size);
    name = vx::fuzz::make_name(in, 16);
  }
  check_rule(&vx::relative_path_inside, name, false);
  check_rule(&vx::resolved_path_inside, name, true);
  return 0;
}
