#include "admin/boot_values.h"

#include <cstdio>

#include "platform/platform.h"
#include "platform/udp.h"

namespace vx::admin {
namespace {

constexpr std::uint32_t kRegString = 1;        // REG_SZ
constexpr std::uint32_t kRegExpandString = 2;  // REG_EXPAND_SZ

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool has_control(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A path that names a place on its own: a drive letter and a backslash, or a share
// (\\server\share).
bool is_full_path(std::string_view path) {
  if (path.size() >= 3 && is_letter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  if (path.size() < 5 || path.substr(0, 2) != "\\\\") return false;
  const std::size_t share = path.find('\\', 2);
  return share != std::string_view::npos && share > 2 && share + 1 < path.size() &&
         path[share + 1] != '\\';
}

// What keeps the control from using the text; empty when it can.
std::string unusable(BootValue kind, std::string_view read) {
  switch (kind) {
    case BootValue::kInstallRoot:
      if (read == "\\") return "值为空, 安装目录成了 \\";
      if (has_control(read)) return "含控制字符";
      if (!is_full_path(read)) return "不是完整的路径 (应以盘符如 D:\\ 或 \\\\服务器\\共享 开头)";
      return {};
    case BootValue::kDriveLetter:
      if (read.empty() || !is_letter(read[0])) {
        char text[64];
        std::snprintf(text, sizeof text, "第一个字节 0x%02X 不是盘符字母",
                      read.empty() ? 0u : static_cast<unsigned char>(read[0]));
        return text;
      }
      return {};
    case BootValue::kServerAddress: {
      // Usable exactly when the socket library converts it, as the statistics socket does: it
      // reads an address up to a blank or a line end, and whatever follows is no matter.
      if (read.empty()) return "值为空";
      const std::string text(read);
      if (platform().udp->address_from_text(text.c_str()) == 0xFFFFFFFFu) return "不是 IPv4 地址";
      return {};
    }
  }
  return {};
}

}  // namespace

std::string RegistryTypeName(std::uint32_t type) {
  static const char* const kNames[] = {"REG_NONE",   "REG_SZ",      "REG_EXPAND_SZ",
                                       "REG_BINARY", "REG_DWORD",   "REG_DWORD_BIG_ENDIAN",
                                       "REG_LINK",   "REG_MULTI_SZ"};
  if (type < sizeof kNames / sizeof kNames[0]) return kNames[type];
  if (type == 11) return "REG_QWORD";
  char text[32];
  std::snprintf(text, sizeof text, "类型 %lu", static_cast<unsigned long>(type));
  return text;
}

BootValueVerdict JudgeBootValue(BootValue kind, std::string_view read, bool typed,
                                std::uint32_t type) {
  BootValueVerdict v;
  // The probes read the bytes of any type as text; an expandable string is read as it is
  // stored, its variables not expanded.
  const bool string_type = !typed || type == kRegString ||
                           (type == kRegExpandString && read.find('%') == std::string_view::npos);
  const std::string fault = unusable(kind, read);
  if (!string_type) {
    v.fault = "存为 " + RegistryTypeName(type) + ", 控件把它的字节当作文字读";
    if (type == kRegExpandString) v.fault = "存为 REG_EXPAND_SZ, 控件不展开其中的环境变量";
  }
  if (!fault.empty()) {
    v.level = Level::kProblem;
    v.fault = v.fault.empty() ? fault : v.fault + ": " + fault;
  } else if (!string_type) {
    v.level = Level::kWarning;
  }
  return v;
}

std::string Printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace vx::admin
