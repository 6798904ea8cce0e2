// Names made of the pieces that matter to the name rule: separators, dots, blanks, drive and
// stream colons, device names, wildcards, and GBK characters whose trail byte is '\', '|' or a
// letter (淺 is 9C 5C, 表 is B1 ED), with lead bytes left without their trail byte.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "support/xml_escape.h"

namespace vx::fuzz {

inline const std::vector<std::string>& name_pieces() {
  static const std::vector<std::string> pieces = {
      "a",    "Night", ".xml",     ".",        "..",       "...",      " ",    "/",
      "\\",   "\\\\",  ":",        "C:",       "::$DATA",  "CON",      "nul",  "Com1",
      "LPT9", "aux.",  "*",        "?",        "<",        ">",        "|",    "\"",
      "~1",   "\t",    "\x9C\x5C", "\xB1\xED", "\x81\x7C", "\xD2\xBB", "\x81", "\xFE"};
  return pieces;
}

// A name of up to `max_pieces` pieces.
inline std::string make_name(FuzzedDataProvider& in, int max_pieces = 10) {
  const std::vector<std::string>& p = name_pieces();
  std::string name;
  for (int n = in.ConsumeIntegralInRange(0, max_pieces); n > 0; --n)
    name += p[in.ConsumeIntegralInRange<std::size_t>(0, p.size() - 1)];
  return name;
}

}  // namespace vx::fuzz
