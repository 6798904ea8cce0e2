// How the fuzz targets read narrow GBK text, independently of the code under test. A lead byte
// 0x81-0xFE and a trail byte 0x40-0xFE make one double-byte character. A lead byte followed by
// any other byte is no character of GBK, and readers differ on it: Windows' character stepping
// takes the two bytes as one character, a strict reader takes the lead byte alone and the next
// byte as a character of its own. The second byte of such a pair is "ambiguous"; every other
// byte is either where a character starts or the trail byte of a double-byte character, for
// every reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/check.h"

namespace vx::fuzz {

constexpr bool is_lead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFE; }

enum class Pos : unsigned char { kStart, kTrail, kAmbiguous };

// What each byte of the text is, as above.
inline std::vector<Pos> positions(std::string_view s) {
  std::vector<Pos> out(s.size(), Pos::kStart);
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (is_lead(c) && i + 1 < s.size()) {
      out[i + 1] = is_trail(static_cast<unsigned char>(s[i + 1])) ? Pos::kTrail : Pos::kAmbiguous;
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// The text's characters as one reader sees them: the byte offset where each starts. `strict`
// reads a lead byte before a byte that is no trail byte as a character of its own.
inline std::vector<std::size_t> starts(std::string_view s, bool strict) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size();) {
    out.push_back(i);
    const auto c = static_cast<unsigned char>(s[i]);
    const bool pair = is_lead(c) && i + 1 < s.size() &&
                      (!strict || is_trail(static_cast<unsigned char>(s[i + 1])));
    i += pair ? 2 : 1;
  }
  return out;
}

// True when a cut of the text at `at` (0 to size) splits no double-byte character, for some
// reader: `at` is not a trail byte's place.
inline bool may_cut(const std::vector<Pos>& pos, std::size_t at) {
  return at >= pos.size() || pos[at] != Pos::kTrail;
}
// True when every reader sees a character start at `at` (or the end of the text).
inline bool certain_cut(const std::vector<Pos>& pos, std::size_t at) {
  return at >= pos.size() || pos[at] == Pos::kStart;
}

}  // namespace vx::fuzz
