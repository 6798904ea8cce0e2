#include "xml/xml_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/gbk.h"

namespace vx::xml {

std::string string_literal(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) {
    return "'" + std::string(value) + "'";
  }
  if (value.find('"') == std::string_view::npos) {
    return "\"" + std::string(value) + "\"";
  }
  // XPath 1.0 literals have no escapes: the single quotes go in as "'" between pieces.
  std::string out = "concat(";
  std::size_t start = 0;
  for (;;) {
    std::size_t quote = value.find('\'', start);
    out += "'";
    out.append(value.substr(
        start, quote == std::string_view::npos ? std::string_view::npos : quote - start));
    out += "'";
    if (quote == std::string_view::npos) break;
    out += ",\"'\",";
    start = quote + 1;
  }
  out += ")";
  return out;
}

long parse_decimal(const std::string& text) {
  errno = 0;
  return std::strtol(text.c_str(), nullptr, 10);
}

int parse_decimal_int(const std::string& text) {
  long v = parse_decimal(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string format_decimal(long value) { return std::to_string(value); }

void backslashes_to_slashes(std::string& s) { gbk::replace_char(s, '\\', '/'); }

void drop_trailing_blanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

}  // namespace vx::xml
