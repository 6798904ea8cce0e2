/*
 * Scans the text once from '<' to '<', keeping a stack of open element names and a line count that
 * moves with the scan position. Comments, CDATA sections and declarations are skipped whole, so
 * markup inside them is not counted as tags. The stacked names are views into the caller's text,
 * not copies.
 */
#include "admin/check_xml_line.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vx::admin {

long FirstMarkupFaultLine(std::string_view text) {
  std::vector<std::string_view> open;
  bool root_closed = false;
  long line = 1;
  // Moves to `to`, counting the lines passed.
  std::size_t at = 0;
  auto advance = [&](std::size_t to) {
    // Counts just the stretch between the old and new position, so calls must move forward.
    line += static_cast<long>(std::count(text.begin() + at, text.begin() + to, '\n'));
    at = to;
  };
  auto starts = [&](std::size_t i, std::string_view s) { return text.substr(i, s.size()) == s; };
  for (;;) {
    const std::size_t lt = text.find('<', at);
    if (lt == std::string_view::npos) break;
    advance(lt);
    std::size_t end;
    if (starts(lt, "<!--")) {
      end = text.find("-->", lt + 4);
      if (end == std::string_view::npos) return line;
      advance(end + 3);
      continue;
    }
    if (starts(lt, "<![CDATA[")) {
      end = text.find("]]>", lt + 9);
      if (end == std::string_view::npos || open.empty()) return line;
      advance(end + 3);
      continue;
    }
    // Comments and CDATA also begin with "<!", so they have to be tested before this.
    if (starts(lt, "<?") || starts(lt, "<!")) {
      end = text.find(starts(lt, "<?") ? "?>" : ">", lt + 2);
      if (end == std::string_view::npos) return line;
      advance(end + (starts(lt, "<?") ? 2 : 1));
      continue;
    }
    // A tag: its end is the first '>' outside quotes; a '<' before it leaves it unterminated.
    char quote = 0;
    // In <a b="x>y"> the quoted '>' is passed over and the last one ends the tag.
    for (end = lt + 1; end < text.size(); ++end) {
      const char c = text[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>' || c == '<') {
        break;
      }
    }
    if (end >= text.size() || text[end] == '<') return line;
    const bool closing = text[lt + 1] == '/';
    const std::size_t name_at = lt + (closing ? 2 : 1);
    const std::size_t name_end = text.find_first_of(" \t\r\n/>", name_at);
    const std::string_view name = text.substr(name_at, name_end - name_at);
    if (closing) {
      if (open.empty() || open.back() != name) return line;
      open.pop_back();
      root_closed = open.empty();
    } else {
      if (root_closed || name.empty()) return line;
      // A self-closing tag is never pushed; with nothing open, it is the whole document element.
      if (text[end - 1] == '/') {
        root_closed = open.empty();
      } else {
        open.push_back(name);
      }
    }
    advance(end + 1);
  }
  // Text without any element also ends here, so empty input gives 1, not 0.
  if (!open.empty() || !root_closed) {
    advance(text.size());
    return line;
  }
  return 0;
}

}  // namespace vx::admin
