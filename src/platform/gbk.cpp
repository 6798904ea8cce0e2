#include "platform/gbk.h"

#include <cstring>

namespace vx::gbk {

std::size_t char_length(std::string_view s, std::size_t i) {
  if (i + 1 < s.size() && is_lead(static_cast<unsigned char>(s[i]))) return 2;
  return 1;
}

std::size_t find_first(std::string_view s, char c, std::size_t from) {
  // The start position only filters matches; beginning the walk there could land on a trail byte
  // and take the 5C of 9C 5C for a backslash.
  for (std::size_t i = 0; i < s.size(); i += char_length(s, i)) {
    if (i >= from && s[i] == c) return i;
  }
  return std::string_view::npos;
}

std::size_t find_last(std::string_view s, char c) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); i += char_length(s, i)) {
    if (s[i] == c) found = i;
  }
  return found;
}

bool is_well_formed(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!is_lead(static_cast<unsigned char>(s[i]))) continue;
    if (i + 1 == s.size() || !is_trail(static_cast<unsigned char>(s[i + 1]))) return false;
    ++i;
  }
  return true;
}

bool ends_with_char(std::string_view s, char c) {
  if (s.empty()) return false;
  std::size_t last = 0;
  for (std::size_t i = 0; i < s.size(); i += char_length(s, i)) last = i;
  return last == s.size() - 1 && s[last] == c;
}

std::size_t fit_length(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return s.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < s.size();) {
    // For 61 9C 5C 62 and a limit of 2, the pair would end at 3, so the result is 1.
    std::size_t n = char_length(s, i);
    if (i + n > max_bytes) break;
    i += n;
    end = i;
  }
  return end;
}

void replace_char(std::string& s, char from, char to) {
  for (std::size_t i = 0; i < s.size(); i += char_length(s, i)) {
    if (s[i] == from) s[i] = to;
  }
}

void replace_char(char* s, char from, char to) {
  std::size_t len = std::strlen(s);
  std::string_view v(s, len);
  for (std::size_t i = 0; i < len; i += char_length(v, i)) {
    if (s[i] == from) s[i] = to;
  }
}

}  // namespace vx::gbk
