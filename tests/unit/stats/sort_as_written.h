// The popularity sort's selection rule exactly as the page's behaviour defines it, for tests
// and the fuzz target to check the fast sort against: a working table in name order, and n
// passes that each choose one entry by scanning all that are left.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include "stats/game_counts.h"
#include "stats/game_sort.h"

namespace vx::test {

inline std::string sort_as_written(const std::string& list, const GameCounts& counts) {
  std::map<std::string, std::uint32_t> table;
  for (long i = 0;; ++i) {
    std::string item = GetStarItem(list, i);
    if (item.empty()) break;
    table.emplace(item, counts.count(item));
  }
  std::string result;
  for (std::size_t pass = 0, n = table.size(); pass < n; ++pass) {
    auto chosen = table.begin();
    if (table.size() > 1) {
      chosen = std::next(table.begin());
      for (auto it = table.begin(); it != table.end(); ++it)
        if (it->second > chosen->second) chosen = it;
    }
    result += chosen->first + "*";
    table.erase(chosen);
  }
  return result;
}

}  // namespace vx::test
