// Conversions between narrow GBK text (the ANSI code page, 936) and Unicode.
#pragma once

#include <string>
#include <string_view>

namespace vx::text {

// GBK to UTF-16 and back. Bytes that do not convert become the platform's default
// character; the conversion never fails.
std::u16string to_utf16(std::string_view gbk);
std::string from_utf16(std::u16string_view utf16);

// GBK to UTF-8 and back, through UTF-16.
std::string to_utf8(std::string_view gbk);
std::string from_utf8(std::string_view utf8);

}  // namespace vx::text
