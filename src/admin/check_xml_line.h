// Where a menu file that does not parse is broken, for a DOM that gives no line with its parse
// error (Wine's MSXML): the line of the first fault of its markup that a tag count shows.
#pragma once

#include <string_view>

namespace vx::admin {

// The line (from 1) of the first unterminated tag, comment or section, end tag that closes
// another element than the open one, second document element, or, at the end, element left
// open (the last line then). 0 when the tags balance. Reads bytes: '<', '>', quotes and line
// feeds are never trail bytes of a GBK character.
long FirstMarkupFaultLine(std::string_view text);

}  // namespace vx::admin
