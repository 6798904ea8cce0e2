/*
 * Converts text between the system's ANSI code page, UTF-16 and UTF-8. UTF-16 is the middle step
 * between the two byte encodings, so a character the ANSI code page lacks is lost on the way into
 * it.
 */
#include "platform/text.h"

#include <windows.h>

namespace vx::text {
namespace {

std::u16string widen(UINT cp, std::string_view s) {
  // The system call treats a length of 0 as an error.
  if (s.empty()) return {};
  // Without an output buffer the call only returns the length needed; 0, a failure, ends as an
  // empty string.
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()),
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

std::string narrow(UINT cp, std::u16string_view s) {
  if (s.empty()) return {};
  auto w = reinterpret_cast<const wchar_t*>(s.data());
  int n = WideCharToMultiByte(cp, 0, w, static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, 0, w, static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::u16string to_utf16(std::string_view gbk) { return widen(CP_ACP, gbk); }
std::string from_utf16(std::u16string_view utf16) { return narrow(CP_ACP, utf16); }
std::string to_utf8(std::string_view gbk) { return narrow(CP_UTF8, widen(CP_ACP, gbk)); }
std::string from_utf8(std::string_view utf8) { return narrow(CP_ACP, widen(CP_UTF8, utf8)); }

}  // namespace vx::text
