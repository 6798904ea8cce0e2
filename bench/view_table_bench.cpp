// The views of a long view file as the administrator's program reads them: one read of the file
// into a view table and a lookup of every view, and the plan of every view's synchronisation
// with that table (the portable part of check's views; check and sync themselves are Win32
// programs), against parsing the same file alone (the floor), at 500 and 4,000 views. Linear:
// the growth from 500 to 4,000 views near 8, no faster than the floor's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_cafe.h"
#include "bench_times.h"
#include "catalogue/category_sync.h"
#include "config/view_info.h"
#include "paths/path_helper.h"
#include "platform/com.h"
#include "platform/platform.h"
#include "xml/BXML.h"

namespace {

constexpr int kSizes[] = {500, 4000};

// The café: a view file of n views for each size, each view bound to a program folder of its
// own with one program.
struct Cafe : vx::bench::CafePorts {
  std::string views(int n) const {
    return root + "QelDir\\HalvMenu\\Views" + std::to_string(n) + ".xml";
  }
  static std::string name(int n, int k) {
    // Some names with GBK characters, as a café's are.
    return (k % 5 ? "View" : "\xD3\xCE\xCF\xB7") + std::to_string(n) + "_" + std::to_string(k);
  }
};

void fill_cafe(Cafe& c) {
  const vx::CPathHelper& paths = vx::CPathHelper::Instance();
  paths.CreateFolderChain(c.root + "QelDir\\HalvMenu");
  for (int n : kSizes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig><VantoraAttr>";
    for (int k = 0; k < n; ++k) {
      const std::string folder = c.root + "Games\\" + std::to_string(n) + "\\" + std::to_string(k);
      paths.CreateFolderChain(folder);
      vx::bench::write_file(folder + "\\Game.exe", "program");
      xml += "\r\n<ViewInfo ViewName=\"" + Cafe::name(n, k) +
             "\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"" + folder + "\" ViewSortIndex=\"" +
             std::to_string(k) + "\" ViewSort=\"0\" ViewIconIndex=\"1\"/>";
    }
    vx::bench::write_file(c.views(n), xml + "\r\n</VantoraAttr></VantoraConfig>");
  }
}

Cafe& cafe() { return vx::bench::MakeCafeOnce<Cafe>(fill_cafe); }

// The thread's COM, for the XML library, through the whole run.
struct Com {
  Com() : up(vx::platform().com->initialize_apartment() >= 0) {}
  ~Com() {
    if (up) vx::platform().com->uninitialize();
  }
  bool up;
};

void BM_ParseAlone(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = cafe().views(n);
  for (auto _ : state) {
    BXML doc;
    if (!doc.Initialize() || !doc.Open(path.c_str(), BXML::kOpenRefuseDtd))
      state.SkipWithError("the view file does not parse");
  }
}
BENCHMARK(BM_ParseAlone)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

// One read of the view file of n views into a table, then `per_view` for each view k: false
// stops the run with its error.
template <class PerView>
void table_and_every_view(benchmark::State& state, const PerView& per_view) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = cafe().views(n);
  for (auto _ : state) {
    vx::ViewTable views;
    if (!views.ReadFile(path)) state.SkipWithError("the view file does not parse");
    for (int k = 0; k < n; ++k) {
      if (!per_view(views, Cafe::name(n, k), k)) {
        state.SkipWithError("a view was not found or not planned");
        break;
      }
    }
  }
}

void BM_TableAndEveryLookup(benchmark::State& state) {
  table_and_every_view(state, [](vx::ViewTable& views, const std::string& name, int k) {
    vx::VIEWINFO info;
    return views.Find(name.c_str(), info) && info.ViewSortIndex == k;
  });
}
BENCHMARK(BM_TableAndEveryLookup)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_TableAndEveryPlan(benchmark::State& state) {
  table_and_every_view(state, [](vx::ViewTable& views, const std::string& name, int) {
    const vx::SyncPlan plan = vx::PlanCategorySync(name.c_str(), 0, &views);
    return plan.runnable && plan.to_make == 1;
  });
}
BENCHMARK(BM_TableAndEveryPlan)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const Com com;
  const vx::bench::BenchTimes t(&argc, argv);
  const double parse500 = t("BM_ParseAlone/500"), parse4000 = t("BM_ParseAlone/4000");
  // A run filtered to some of the benchmarks prints only the ratios it measured.
  if (parse500 <= 0 || parse4000 <= 0) return 0;
  const double floor_growth = parse4000 / parse500;
  std::printf("parse of the view file alone (the floor), 4,000 views / 500 views: %.2f\n",
              floor_growth);
  for (const char* bench : {"BM_TableAndEveryLookup", "BM_TableAndEveryPlan"}) {
    const double t500 = t(std::string(bench) + "/500"), t4000 = t(std::string(bench) + "/4000");
    if (t500 <= 0 || t4000 <= 0) continue;
    std::printf(
        "%s, 4,000 views / 500 views: %.2f (linear: near 8), against the parse's "
        "growth: %.2f\n",
        bench, t4000 / t500, (t4000 / t500) / floor_growth);
    std::printf("%s / the parse alone: %.2f at 500 views, %.2f at 4,000 views\n", bench,
                t500 / parse500, t4000 / parse4000);
  }
  return 0;
}
