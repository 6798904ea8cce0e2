// The popularity sort of a star list against std::sort of the same names (the floor), at 10,000
// names and at 200,000 (a large café's whole list; goal: at most 1.3 times), and its growth
// from 2,000 to 20,000 names beside std::sort's (about 13 for n log n, 100 for a quadratic sort).
// Counts come from a table with many equal values, names from ASCII and GBK pieces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_times.h"
#include "stats/game_sort.h"

namespace {

struct Fixture {
  std::vector<std::string> names;
  std::string list;  // the first n names, star list, for each n benchmarked
  std::map<std::size_t, std::string> lists;
  vx::GameCounts counts;
};

const Fixture& fixture() {
  static const Fixture f = [] {
    Fixture f;
    std::mt19937 random(7);
    const char* pieces[] = {"a", "B", "c", "D", "\xD3\xCE", "\xCF\xB7", "\x9C\x5C", "7"};
    auto table = std::make_shared<vx::GameCountMap>();
    for (int i = 0; i < 200000; ++i) {
      std::string name;
      for (int k = 0; k < 6; ++k) name += pieces[random() % 8];
      name += std::to_string(i);
      f.names.push_back(name);
      if (random() % 4) table->emplace(name, static_cast<std::uint32_t>(random() % 50));
    }
    f.counts = vx::GameCounts(std::move(table));
    for (std::size_t n : {2000u, 10000u, 20000u, 200000u}) {
      std::string list;
      for (std::size_t i = 0; i < n; ++i) list += f.names[i] + "*";
      f.lists[n] = list;
    }
    return f;
  }();
  return f;
}

void BM_PopularitySort(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::string& list = f.lists.at(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(vx::SortByPopularity(list, f.counts));
}
BENCHMARK(BM_PopularitySort)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(200000);

void BM_StdSortOfTheNames(benchmark::State& state) {
  const Fixture& f = fixture();
  const std::vector<std::string_view> names(f.names.begin(), f.names.begin() + state.range(0));
  for (auto _ : state) {
    std::vector<std::string_view> copy = names;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StdSortOfTheNames)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(200000);

}  // namespace

int main(int argc, char** argv) {
  const vx::bench::BenchTimes t(&argc, argv);
  const double sort10k = t("BM_PopularitySort/10000"), floor10k = t("BM_StdSortOfTheNames/10000");
  const double sort2k = t("BM_PopularitySort/2000"), sort20k = t("BM_PopularitySort/20000");
  if (floor10k > 0)
    std::printf("popularity sort / std::sort, 10,000 names: %.2f\n", sort10k / floor10k);
  const double sort200k = t("BM_PopularitySort/200000"),
               floor200k = t("BM_StdSortOfTheNames/200000");
  if (floor200k > 0)
    std::printf("popularity sort / std::sort, 200,000 names: %.2f (goal: <= 1.3)\n",
                sort200k / floor200k);
  const double floor2k = t("BM_StdSortOfTheNames/2000"), floor20k = t("BM_StdSortOfTheNames/20000");
  if (sort2k > 0 && floor2k > 0)
    std::printf(
        "growth from 2,000 to 20,000 names: popularity sort %.2f, std::sort %.2f (n log n: about "
        "13, n^2: 100; above 13 where the larger set no longer stays in the caches)\n",
        sort20k / sort2k, floor20k / floor2k);
  return 0;
}
