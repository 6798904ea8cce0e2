// Text helpers shared by the classes of the XML library (not exported).
#pragma once

#include <string>
#include <string_view>

namespace vx::xml {

// The value as one XPath 1.0 string literal that reads back as exactly the value: in single
// quotes, in double quotes when it holds a single quote, and as concat() of single-quoted
// pieces and "'" when it holds both. A lead byte left without its trail byte at the end of a
// piece goes in as '?', so that it cannot take the closing quote.
std::string string_literal(std::string_view value);

// The leading decimal integer of a text, as atol reads it: leading white space and a sign
// allowed, reading stops at the first non-digit, 0 when no digit comes first. Out-of-range
// values saturate.
long parse_decimal(const std::string& text);
int parse_decimal_int(const std::string& text);

// "%d" of a value.
std::string format_decimal(long value);

// Every '\' becomes '/', stepping over double-byte characters.
void backslashes_to_slashes(std::string& s);
// Removes trailing blanks (' ' only).
void drop_trailing_blanks(std::string& s);

// A null text as an empty one.
inline std::string_view or_empty(const char* s) {
  return s ? std::string_view(s) : std::string_view();
}

}  // namespace vx::xml
