// Scans and cuts of narrow GBK text that never split a double-byte character. A lead byte
// 0x81-0xFE is followed by a trail byte 0x40-0xFE, which can equal '\' (淺 is 9C 5C).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::gbk {

constexpr bool is_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFE; }

// The length of the character starting at s[i] (1 or 2; 1 for a lead byte with no trail).
std::size_t char_length(std::string_view s, std::size_t i);

// Index of the first / last single-byte character `c` (an ASCII byte) that is not the trail
// byte of a double-byte character, or npos.
std::size_t find_first(std::string_view s, char c, std::size_t from = 0);
std::size_t find_last(std::string_view s, char c);

// True when every lead byte of the text is followed by a trail byte. A lead byte at the end,
// or before a byte that is no trail byte ("\x81/"), is no GBK text: the character steps above
// take the two bytes as one character, a strict conversion the lead byte alone, so readers
// disagree on where its characters, and a path's separators, are.
bool is_well_formed(std::string_view s);

// True when the text's last character is the single byte `c`.
bool ends_with_char(std::string_view s, char c);

// The longest prefix of `s` of at most `max_bytes` bytes that ends on a character boundary.
std::size_t fit_length(std::string_view s, std::size_t max_bytes);

// Replaces every single-byte character `from` by `to`, stepping over double-byte characters.
void replace_char(std::string& s, char from, char to);
void replace_char(char* s, char from, char to);

}  // namespace vx::gbk
