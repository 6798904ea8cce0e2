#include "stats/game_sort.h"

#include <algorithm>
#include <cstdint>

namespace vx {

std::string GetStarItem(std::string_view str, long nIndex) {
  if (nIndex < 0) return std::string();
  std::size_t start = 0;
  for (long k = 0;; ++k) {
    // '*' is never the trail byte of a double-byte character.
    std::size_t star = str.find('*', start);
    if (star == std::string_view::npos) return std::string();
    if (k == nIndex) return std::string(str.substr(start, star - start));
    start = star + 1;
  }
}

namespace {

// Items up to the first empty one, duplicates included.
template <typename F>
void ForEachStarItem(std::string_view list, F&& f) {
  std::size_t start = 0;
  for (;;) {
    std::size_t star = list.find('*', start);
    if (star == std::string_view::npos || star == start) return;
    f(list.substr(start, star - start));
    start = star + 1;
  }
}

struct Entry {
  std::uint64_t key;  // the name's first 8 bytes, big-endian, zeros past its end
  std::string_view name;
  std::uint32_t count;
};

std::uint64_t name_key(std::string_view name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i)
    key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

// Name order, bytes compared as unsigned values. Keys that differ decide as the names would;
// equal keys leave it to the names.
bool name_less(const Entry& a, const Entry& b) {
  if (a.key != b.key) return a.key < b.key;
  return a.name < b.name;
}

// The counts of entries in name order. Against a table not much larger than the list, one walk
// of both in name order; against a large table, one lookup per entry.
void FillCounts(std::vector<Entry>& entries, const GameCounts& counts) {
  const GameCountMap* table = counts.table();
  if (!table) return;
  if (table->size() / 4 > entries.size()) {
    for (Entry& e : entries) e.count = counts.count(e.name);
    return;
  }
  auto it = table->begin();
  for (Entry& e : entries) {
    while (it != table->end() && std::string_view(it->first) < e.name) ++it;
    if (it != table->end() && it->first == e.name) e.count = it->second;
  }
}

}  // namespace

std::string SortByPopularity(std::string_view lpGameStr, const GameCounts& counts) {
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(std::count(lpGameStr.begin(), lpGameStr.end(), '*')));
  ForEachStarItem(lpGameStr, [&](std::string_view item) {
    entries.push_back({name_key(item), item, 0});
  });
  // Name order, each name once.
  std::sort(entries.begin(), entries.end(), name_less);
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.name == b.name; }),
                entries.end());
  FillCounts(entries, counts);
  // Counts descending; the stable sort keeps name order within a count.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.count > b.count; });

  // Walk the counts from the lowest up, keeping the smallest name seen so far: for each count,
  // the smallest name of all lower counts.
  bool have_lower = false;
  std::string_view lowest;
  auto group_end = entries.end();
  while (group_end != entries.begin()) {
    auto group_begin = group_end - 1;
    while (group_begin != entries.begin() && (group_begin - 1)->count == group_end[-1].count)
      --group_begin;
    const std::string_view smallest = group_begin->name;
    // The names of this count before every lower-count name, rotated by one.
    auto before =
        have_lower
            ? std::lower_bound(group_begin, group_end, lowest,
                               [](const Entry& e, std::string_view name) { return e.name < name; })
            : group_end;
    if (before - group_begin >= 2) std::rotate(group_begin, group_begin + 1, before);
    if (!have_lower || smallest < lowest) lowest = smallest;
    have_lower = true;
    group_end = group_begin;
  }

  std::size_t size = 0;
  for (const Entry& e : entries) size += e.name.size() + 1;
  std::string result;
  result.reserve(size);
  for (const Entry& e : entries) {
    result.append(e.name.data(), e.name.size());
    result.push_back('*');
  }
  return result;
}

}  // namespace vx
