// The popularity sort of the client page: a star list of game names ("Alpha*Beta*") ordered by
// the click counts of the statistics table.
//
// The order is that of the method's selection rule (repeatedly choose, among the remaining
// names in name order, the second name unless a later or earlier one has a strictly greater
// count, scanning from the first). Worked out, it is:
//   - counts descending;
//   - within the names of one count c, let t be the smallest name of all names with a lower
//     count. The names of count c that sort before t (all of them when no name has a lower
//     count) come first, rotated by one: the second of them, the third, ..., then the first.
//     The names of count c after t follow in name order.
// Four names of equal count A, B, C, D give B*C*D*A*; counts A 5, B 2, C 5 give A*C*B*.
// This is computed with sorting: a radix sort of the names' first 8 bytes (names that share
// them by the next 8, and so on), a stable radix sort of the counts, O(n log n) at worst.
#pragma once

#include <string>
#include <string_view>

#include "stats/game_counts.h"

namespace vx {

// Item `nIndex` (from 0) of a star list: the text before its nIndex-th "*", or the empty
// string. Text after the last "*" is never an item.
std::string GetStarItem(std::string_view str, long nIndex);

// The names of the list ordered by `counts` as described above, each followed by "*".
std::string SortByPopularity(std::string_view lpGameStr, const GameCounts& counts);

}  // namespace vx
