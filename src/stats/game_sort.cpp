#include "stats/game_sort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The name's first 8 bytes, big-endian, zeros past its end: keys that differ order as the
// names do (bytes compared as unsigned values); equal keys leave it to the names.
std::uint64_t name_key(std::string_view name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  std::uint64_t key = 0;
  if (name.size() >= 8) {
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | bytes[i];
  } else {
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < name.size() ? bytes[i] : 0u);
  }
  return key;
}

// A name with an 8-byte key: that of its first bytes or, while names sharing their first bytes
// are sorted, that of the bytes after them. With the key of its first bytes it orders against
// the table's names as the name would, the keys deciding first: most comparisons then need no
// call to compare bytes.
struct KeyedName {
  std::string_view name;
  std::uint64_t key;
};

// -1, 0 or 1 as `a` sorts before, with or after `b`.
int compare(std::string_view a, const KeyedName& b) {
  const std::uint64_t key = name_key(a);
  if (key != b.key) return key < b.key ? -1 : 1;
  const int order = a.compare(b.name);
  return (order > 0) - (order < 0);
}

bool operator<(const std::string& a, const KeyedName& b) { return compare(a, b) < 0; }
bool operator<(const KeyedName& a, const std::string& b) { return compare(b, a) > 0; }

// A stable least-significant-digit radix sort of `items` by the 8-bit digits of `digit(item,
// d)` for d = 0 (least significant) to Digits - 1, with `hist` the digits' counts. A digit
// that every item shares moves nothing and is skipped. The result ends in `items`; `buffer`
// is scratch.
template <std::size_t Digits, typename T, typename Digit>
void RadixSort(std::vector<T>& items, std::vector<T>& buffer,
               std::array<std::array<std::size_t, 256>, Digits>& hist, Digit digit) {
  const std::size_t n = items.size();
  if (n < 2) return;
  for (std::size_t d = 0; d < Digits; ++d) {
    std::array<std::size_t, 256>& h = hist[d];
    if (h[digit(items[0], d)] == n) continue;
    std::size_t sum = 0;
    for (std::size_t& c : h) {
      const std::size_t here = c;
      c = sum;
      sum += here;
    }
    buffer.resize(n);
    for (const T& item : items) buffer[h[digit(item, d)]++] = item;
    items.swap(buffer);
  }
}

struct Entry {
  std::string_view name;
  std::uint32_t count;
};

// Beyond this many shared bytes, names that share a key are left to a comparison sort.
constexpr std::size_t kKeyedDepth = 64;

void SortByNextKey(KeyedName* begin, KeyedName* end, std::size_t depth);

// Puts keyed[begin, end), sorted by key, in name order, when its names share their first
// `depth` bytes and their keys are those of the bytes that follow.
void SortRunsOfEqualKeys(KeyedName* begin, KeyedName* end, std::size_t depth) {
  for (KeyedName* run = begin; run != end;) {
    KeyedName* run_end = run + 1;
    while (run_end != end && run_end->key == run->key) ++run_end;
    // Names that all go on past these 8 bytes share them: the next 8 decide. Any that ends
    // within them (zeros pad its key) leaves the run to whole names.
    if (run_end - run > 1) {
      const std::size_t next = depth + 8;
      if (next <= kKeyedDepth &&
          std::all_of(run, run_end, [&](const KeyedName& k) { return k.name.size() >= next; })) {
        SortByNextKey(run, run_end, next);
      } else {
        std::sort(run, run_end,
                  [](const KeyedName& a, const KeyedName& b) { return a.name < b.name; });
      }
    }
    run = run_end;
  }
}

// Puts keyed[begin, end) in name order when its names share their first `depth` bytes.
void SortByNextKey(KeyedName* begin, KeyedName* end, std::size_t depth) {
  for (KeyedName* k = begin; k != end; ++k) k->key = name_key(k->name.substr(depth));
  std::sort(begin, end, [](const KeyedName& a, const KeyedName& b) { return a.key < b.key; });
  SortRunsOfEqualKeys(begin, end, depth);
}

// The list's names in name order, each once.
std::vector<Entry> SortedNames(std::string_view list) {
  std::vector<KeyedName> keyed;
  keyed.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), '*')));
  std::array<std::array<std::size_t, 256>, 8> hist{};
  ForEachStarItem(list, [&](std::string_view item) {
    const std::uint64_t key = name_key(item);
    for (std::size_t d = 0; d < 8; ++d) ++hist[d][key >> (8 * d) & 0xFF];
    keyed.push_back({item, key});
  });
  std::vector<KeyedName> buffer;
  RadixSort(keyed, buffer, hist,
            [](const KeyedName& k, std::size_t d) { return k.key >> (8 * d) & 0xFF; });
  SortRunsOfEqualKeys(keyed.data(), keyed.data() + keyed.size(), 0);
  // Duplicates are neighbours now, with equal keys: equal names went the same way at each
  // depth.
  std::vector<Entry> entries;
  entries.reserve(keyed.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    const std::string_view name = keyed[i].name;
    if (i > 0 && keyed[i - 1].key == keyed[i].key && keyed[i - 1].name == name) continue;
    entries.push_back({name, 0});
  }
  return entries;
}

// The counts of entries in name order from one walk of the table in name order. The walk is
// split into lanes, each a range of the entries and the part of the table between its first
// name and the next lane's, and the lanes step in turn: while one lane waits for a node to come
// from memory the others go on, and each lane asks for its next node a round ahead.
void WalkCounts(std::vector<Entry>& entries, const GameCountMap& table) {
  using Node = GameCountMap::const_iterator;
  struct Lane {
    Entry* entry;
    Entry* entries_end;
    Node node;
    Node nodes_end;
    KeyedName name;  // of the entry
  };
  constexpr std::size_t kLanes = 8;
  const std::size_t n = entries.size();
  const std::size_t lanes = std::min(kLanes, n);
  std::array<Lane, kLanes> lane;
  for (std::size_t j = 0; j < lanes; ++j) {
    lane[j].entry = entries.data() + j * n / lanes;
    lane[j].entries_end = entries.data() + (j + 1) * n / lanes;
    lane[j].name = {lane[j].entry->name, name_key(lane[j].entry->name)};
    lane[j].node = table.lower_bound(lane[j].name);
    if (j > 0) lane[j - 1].nodes_end = lane[j].node;
  }
  if (lanes > 0) lane[lanes - 1].nodes_end = table.end();
  std::size_t active = lanes;
  while (active > 0) {
    for (std::size_t j = 0; j < active;) {
      Lane& l = lane[j];
      if (l.node == l.nodes_end || l.entry == l.entries_end) {
        l = lane[--active];  // done: the last active lane takes its place
        continue;
      }
      const int order = compare(l.node->first, l.name);
      if (order == 0) l.entry->count = l.node->second;
      if (order <= 0 && ++l.node != l.nodes_end) __builtin_prefetch(&*l.node);
      if (order >= 0 && ++l.entry != l.entries_end)
        l.name = {l.entry->name, name_key(l.entry->name)};
      ++j;
    }
  }
}

// The counts of entries in name order: against a table not much larger than the list, one walk
// of both in name order; against a large table, one lookup per entry.
void FillCounts(std::vector<Entry>& entries, const GameCounts& counts) {
  const GameCountMap* table = counts.table();
  if (!table) return;
  if (table->size() / 4 > entries.size()) {
    for (Entry& e : entries) {
      const auto it = table->find(KeyedName{e.name, name_key(e.name)});
      if (it != table->end()) e.count = it->second;
    }
    return;
  }
  WalkCounts(entries, *table);
}

// Counts descending, name order kept within a count.
void SortByCount(std::vector<Entry>& entries) {
  std::array<std::array<std::size_t, 256>, 4> hist{};
  for (const Entry& e : entries)
    for (std::size_t d = 0; d < 4; ++d) ++hist[d][255 - (e.count >> (8 * d) & 0xFF)];
  std::vector<Entry> buffer;
  RadixSort(entries, buffer, hist,
            [](const Entry& e, std::size_t d) { return 255 - (e.count >> (8 * d) & 0xFF); });
}

}  // namespace

std::string SortByPopularity(std::string_view lpGameStr, const GameCounts& counts) {
  std::vector<Entry> entries = SortedNames(lpGameStr);
  FillCounts(entries, counts);
  SortByCount(entries);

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
  std::string result(size, '\0');
  char* out = result.data();
  for (const Entry& e : entries) {
    std::memcpy(out, e.name.data(), e.name.size());
    out += e.name.size();
    *out++ = '*';
  }
  return result;
}

}  // namespace vx
