// The popularity sort on any list and table, checked against the selection rule run as written.
// The input is a control byte, the list up to the first '\n', then the table's entries, each a
// count byte and a name up to the next '*'. Every name gets a prefix of as many 'P' bytes as the
// control byte's low 7 bits say, so that names share 8, 16, 64 bytes and more and end within or
// just past them; the control byte's top bit sorts without a table. Count bytes 0 to 7 stand for
// counts that differ from the small ones in their higher bytes only.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "stats/game_sort.h"
#include "unit/stats/sort_as_written.h"

namespace {

constexpr std::uint32_t kWideCounts[] = {0,     255,        256,        65535,
                                         65536, 0x00FF00FF, 0x80000000, 0xFFFFFFFF};

// `list` with `prefix` before each item; empty items, which end the list, and the text after
// the last star stay as they are.
std::string prefixed(std::string_view list, const std::string& prefix) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t star; (star = list.find('*', start)) != std::string_view::npos;
       start = star + 1) {
    if (star > start) out += prefix;
    out += list.substr(start, star + 1 - start);
  }
  out += list.substr(start);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string prefix(data[0] & 0x7F, 'P');
  const bool no_table = data[0] & 0x80;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t newline = std::min(rest.find('\n'), rest.size());
  const std::string list = prefixed(rest.substr(0, newline), prefix);

  auto table = std::make_shared<vx::GameCountMap>();
  for (std::size_t at = newline + 1; at + 1 < rest.size();) {
    const auto count = static_cast<unsigned char>(rest[at]);
    const std::size_t star = std::min(rest.find('*', at + 1), rest.size());
    table->emplace(prefix + std::string(rest.substr(at + 1, star - at - 1)),
                   count < 8 ? kWideCounts[count] : count);
    at = star + 1;
  }
  const vx::GameCounts counts = no_table ? vx::GameCounts() : vx::GameCounts(std::move(table));
  if (vx::SortByPopularity(list, counts) != vx::test::sort_as_written(list, counts)) std::abort();
  return 0;
}
