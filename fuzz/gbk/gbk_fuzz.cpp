// The helpers that cut, search and replace inside narrow GBK text, on arbitrary bytes: a cut
// never splits a double-byte character and keeps a prefix of the text; a search or a
// replacement never takes the trail byte of a double-byte character for the ASCII character it
// looks for; an XPath literal made of the text reads back as the text in every reading of it.
// The bytes a lead byte takes that are no GBK trail bytes may go either way (see gbk_model.h).
//
// Input: one byte choosing the ASCII character searched for, one the bound of the cuts, one the
// split between two texts (a base and a part for the path joins); the rest is the text.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/gbk_model.h"
#include "paths/path_helper.h"
#include "platform/fixed_string.h"
#include "platform/gbk.h"
#include "xml/xml_text.h"

namespace {

using vx::fuzz::certain_cut;
using vx::fuzz::check;
using vx::fuzz::may_cut;
using vx::fuzz::Pos;
constexpr auto npos = std::string::npos;

// ASCII characters the code searches for, trail bytes ('\', '@', '[', ']', '|', letters) among
// them, and some that only an invalid pair can hide ('/', '.', ':', quotes).
constexpr char kSearched[] = {'\\', '/', '.', ':', '\'', '"', '@', '[', ']', '|', ' ', '*', 'A'};

void check_find(const std::string& s, const std::vector<Pos>& pos, char c, std::size_t from) {
  const std::size_t first = vx::gbk::find_first(s, c, from);
  const std::size_t last = vx::gbk::find_last(s, c);
  for (std::size_t found : {first, last}) {
    if (found == npos) continue;
    check(found < s.size() && s[found] == c, "a search found another byte");
    check(pos[found] != Pos::kTrail, "a search matched a trail byte");
  }
  // No character of its own is passed over.
  for (std::size_t i = from; i < s.size(); ++i) {
    if (s[i] == c && pos[i] == Pos::kStart) {
      check(first != npos && first <= i, "find_first missed a character");
      break;
    }
  }
  check(first == npos || first >= from, "find_first before its start");
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == c && pos[i] == Pos::kStart) {
      check(last != npos && last >= i, "find_last missed a character");
      break;
    }
  }
  const bool ends = vx::gbk::ends_with_char(s, c);
  if (!s.empty() && s.back() == c && pos.back() == Pos::kStart) check(ends, "ends_with_char: no");
  if (s.empty() || s.back() != c || pos.back() == Pos::kTrail) check(!ends, "ends_with_char: yes");
}

void check_replace(const std::string& s, const std::vector<Pos>& pos, char from, char to) {
  std::string r = s;
  vx::gbk::replace_char(r, from, to);
  check(r.size() == s.size(), "replace_char changed the length");
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (r[i] == s[i]) {
      check(s[i] != from || pos[i] != Pos::kStart || from == to, "replace_char left a character");
    } else {
      check(s[i] == from && r[i] == to && pos[i] != Pos::kTrail, "replace_char hit a trail byte");
    }
  }
  // The zero-terminated form works up to the first zero and leaves the rest alone.
  std::string z = s + '\0';
  vx::gbk::replace_char(z.data(), from, to);
  std::string head = s.substr(0, s.find('\0'));
  vx::gbk::replace_char(head, from, to);
  check(z == head + s.substr(head.size()) + '\0', "the zero-terminated replace_char differs");
}

void check_fit(const std::string& s, const std::vector<Pos>& pos, std::size_t max) {
  const std::size_t n = vx::gbk::fit_length(s, max);
  check(n <= s.size() && (n <= max || s.size() <= max), "fit_length too long");
  if (s.size() <= max) {
    check(n == s.size(), "fit_length cut a text that fits");
    return;
  }
  check(may_cut(pos, n), "fit_length split a character");
  for (std::size_t i = n + 1; i <= max; ++i) check(!certain_cut(pos, i), "fit_length cut too much");
}

template <std::size_t N>
void check_fixed(const std::string& s) {
  vx::FixedString<N> f;
  const bool whole = f.assign(s);
  const std::string_view v = f.view();
  check(f.bytes()[N - 1] == 0 && v.size() < N, "a fixed string lost its zero");
  check(s.compare(0, v.size(), v) == 0, "a fixed string is no prefix of the text");
  if (s.size() <= N - 1) {
    check(whole && v == s.substr(0, s.find('\0')), "a fixed string cut a text that fits");
  } else {
    // The view ends at the cut, or at a zero of the text before it.
    check(!whole, "a cut text reported whole");
    check(v.size() == s.find('\0') || may_cut(vx::fuzz::positions(s), v.size()),
          "a fixed string split a character");
  }
}

// Reads an XPath literal as made by string_literal ('x', "x", or concat() of such pieces) with
// the given reading of its characters; false when it is not one literal to its end.
bool read_literal(const std::string& q, bool strict, std::string* value) {
  const std::vector<std::size_t> st = vx::fuzz::starts(q, strict);
  std::size_t k = 0;
  auto at = [&](std::size_t i) {
    return i < st.size() ? static_cast<unsigned char>(q[st[i]]) : -1;
  };
  auto width = [&](std::size_t i) { return (i + 1 < st.size() ? st[i + 1] : q.size()) - st[i]; };
  auto quoted = [&]() {
    const int quote = at(k);
    if (quote != '\'' && quote != '"') return false;
    for (++k; k < st.size(); ++k) {
      if (at(k) == quote && width(k) == 1) {
        ++k;
        return true;
      }
      value->append(q, st[k], width(k));
    }
    return false;
  };
  value->clear();
  if (q.compare(0, 7, "concat(") != 0) return quoted() && k == st.size();
  k = 7;  // ASCII: one character each
  for (;;) {
    if (!quoted()) return false;
    if (at(k) == ')') return k + 1 == st.size();
    if (at(k) != ',') return false;
    ++k;
  }
}

void check_literal(const std::string& s) {
  const std::string q = vx::xml::string_literal(s);
  std::string greedy, strict;
  check(read_literal(q, false, &greedy), "a literal runs on, read by character steps");
  check(read_literal(q, true, &strict), "a literal runs on, read strictly");
  check(greedy == strict, "a literal reads otherwise in the two readings");
  check(greedy.size() == s.size(), "a literal reads back with another length");
  for (std::size_t i = 0; i < s.size(); ++i) {
    check(greedy[i] == s[i] ||
              (vx::fuzz::is_lead(static_cast<unsigned char>(s[i])) && greedy[i] == '?'),
          "a literal reads back as another text");
  }
}

void check_paths(const std::string& base, const std::string& part) {
  const vx::CPathHelper& helper = vx::CPathHelper::Instance();
  std::string joined = base;
  helper.JoinPath(joined, part);
  if (base.empty()) {
    check(joined == part, "JoinPath of an empty base");
  } else {
    const std::vector<Pos> pos = vx::fuzz::positions(base);
    const bool drop = base.back() == '\\' && pos.back() == Pos::kStart;
    const std::string expected = base.substr(0, base.size() - (drop ? 1 : 0)) +
                                 (!part.empty() && part[0] == '\\' ? "" : "\\") + part;
    check(joined == expected, "JoinPath took a trail byte for a backslash");
  }

  // base_name: the text after the last separator (or a drive colon), up to the last dot; a
  // byte after a lead byte that is no trail byte may be read either way, for each of the three.
  const std::string path = base + part;
  const std::vector<Pos> pos = vx::fuzz::positions(path);
  const std::string name = vx::base_name(path);
  bool found = false;
  for (int reading = 0; reading < 8 && !found; ++reading) {
    auto counts = [&](std::size_t i, bool strict) {
      return pos[i] == Pos::kStart || (strict && pos[i] == Pos::kAmbiguous);
    };
    const bool strict_separators = reading & 1, strict_dots = reading & 2,
               strict_colon = reading & 4;
    std::size_t start = path.size() >= 2 && path[1] == ':' && counts(1, strict_colon) ? 2 : 0;
    for (std::size_t i = 0; i < path.size(); ++i)
      if ((path[i] == '\\' || path[i] == '/') && counts(i, strict_separators))
        start = std::max(start, i + 1);
    std::size_t end = path.size();
    for (std::size_t i = path.size(); i-- > start;) {
      if (path[i] == '.' && counts(i, strict_dots)) {
        end = i;
        break;
      }
    }
    found = name == path.substr(start, end - start);
  }
  check(found, "base_name is no name of the path");

  std::string spec = path;
  vx::remove_file_spec(spec);
  check(path.compare(0, spec.size(), spec) == 0, "remove_file_spec kept no prefix");
  check(may_cut(pos, spec.size()), "remove_file_spec split a character");
  for (std::size_t i = spec.size() + 1; i < path.size(); ++i)
    check(path[i] != '\\' || pos[i] != Pos::kStart, "remove_file_spec kept a folder too few");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const char c = kSearched[in.ConsumeIntegralInRange<std::size_t>(0, sizeof kSearched - 1)];
  const std::size_t max = in.ConsumeIntegralInRange<std::size_t>(0, 64);
  const std::size_t split = in.ConsumeIntegral<std::uint8_t>();
  const std::string s = in.ConsumeRemainingBytesAsString();
  const std::vector<Pos> pos = vx::fuzz::positions(s);

  check_find(s, pos, c, max);
  check_find(s, pos, c, 0);
  check_replace(s, pos, c, c == '/' ? '\\' : '/');
  check_fit(s, pos, max);
  check_fixed<1>(s);
  check_fixed<2>(s);
  check_fixed<3>(s);
  check_fixed<8>(s);
  check_fixed<260>(s);
  check_literal(s);
  const std::size_t at = split < s.size() ? split : s.size();
  check_paths(s.substr(0, at), s.substr(at));
  return 0;
}
