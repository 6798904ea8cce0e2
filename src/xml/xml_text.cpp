#include "xml/xml_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/gbk.h"

namespace vx::xml {

namespace {

// A piece of a literal, to be followed by its closing quote. A lead byte at its end has no
// trail byte: the ANSI conversion would pair it with the quote and the literal would run on
// into the rest of the query. It goes in as '?', the character the conversion makes of it.
void append_piece(std::string& out, std::string_view piece) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < piece.size(); i += gbk::char_length(piece, i)) last = i;
  out.append(piece);
  if (last != std::string_view::npos && last + 1 == piece.size() &&
      gbk::is_lead(static_cast<unsigned char>(piece[last]))) {
    out.back() = '?';
  }
}

}  // namespace

std::string string_literal(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) {
    std::string out = "'";
    append_piece(out, value);
    return out + "'";
  }
  if (value.find('"') == std::string_view::npos) {
    std::string out = "\"";
    append_piece(out, value);
    return out + "\"";
  }
  // XPath 1.0 literals have no escapes: the single quotes go in as "'" between pieces.
  std::string out = "concat(";
  std::size_t start = 0;
  for (;;) {
    std::size_t quote = value.find('\'', start);
    out += "'";
    append_piece(out, value.substr(start, quote == std::string_view::npos ? std::string_view::npos
                                                                          : quote - start));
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
