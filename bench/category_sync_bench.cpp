// The synchronisation of an up-to-date category (every program has its shared icon and its
// local copy, nothing to make, copy or remove) against listing its three folders alone (the
// floor; goal: at most 1.2 times), and its growth from 500 to 5,000 programs (goal: near 10).
// The folders are real ones on a mapped test drive; the registry and the module path are
// doubles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_times.h"
#include "catalogue/category_sync.h"
#include "doubles/fake_modules.h"
#include "doubles/fake_registry.h"
#include "doubles/fake_ui.h"
#include "paths/path_helper.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"
#include "support/test_drive.h"

namespace {

using vx::CPathHelper;

// The café's folders live in the test drive's temporary folder: the café is made once, on the
// first benchmark that needs it, so that no measured loop pays for it, and removed when the
// program ends, by exit (the end of main included) or by a signal.
struct Cafe {
  // First: it lets go of the folder only after the drive has removed it.
  vx::test::RemovedOnSignal on_signal;
  vx::test::TestDrive drive;
  vx::test::FakeRegistry registry;
  vx::test::FakeModules modules;
  vx::test::FakeUi ui;
  std::string root;
  std::optional<vx::ScopedPlatform> ports;

  std::string programs(int n) const { return root + "Games\\C" + std::to_string(n); }
  std::string shared(int n) const { return root + "QelDir\\HalvMenu\\Icon\\C" + std::to_string(n); }
  std::string local(int n) const { return root + "Menu\\gamemenu\\Icon\\C" + std::to_string(n); }
};

void write(const std::string& path, const std::string& bytes) {
  if (vx::platform().files->write_file(path.c_str(), bytes) != 0)
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

Cafe* the_cafe = nullptr;

// Runs at exit. Registered right after the café's drive is made, it runs before the static
// objects made before it go (the file port that maps the drive among them).
void remove_cafe() {
  delete the_cafe;
  the_cafe = nullptr;
}

// Categories C500 and C5000, each with n programs (a third of them shortcuts, some names with
// GBK characters), their shared icons and local copies.
Cafe& cafe() {
  if (the_cafe) return *the_cafe;
  auto* c = the_cafe = new Cafe;
  std::atexit(remove_cafe);
  c->root = c->drive.root();
  if (!c->drive.ready()) {
    std::fprintf(stderr, "no test drive: %s\n", c->drive.error().c_str());
    std::exit(1);
  }
  if (!c->on_signal.arm(c->drive.folder().host())) {
    std::fprintf(stderr, "cannot remove %s on a signal\n", c->drive.folder().host().c_str());
    std::exit(1);
  }
  c->registry.set_string("SOFTWARE\\Halvik\\Qel", "RegDrive", std::string(1, c->drive.letter()));
  c->modules.set_own_module_path(c->root + "Menu\\gamemenu\\VantoraOcx.ocx");
  vx::Platform p = vx::platform();
  p.registry = &c->registry;
  p.modules = &c->modules;
  p.ui = &c->ui;
  c->ports.emplace(p);
  const CPathHelper& paths = CPathHelper::Instance();
  std::string views;
  for (int n : {500, 5000}) {
    paths.CreateFolderChain(c->programs(n));
    paths.CreateFolderChain(c->shared(n));
    paths.CreateFolderChain(c->local(n));
    for (int i = 0; i < n; ++i) {
      const std::string base = (i % 7 ? "Game" : "\xD3\xCE\xCF\xB7") + std::to_string(i);
      write(vx::child_path(c->programs(n), base + (i % 3 ? ".exe" : ".lnk")), "program");
      write(vx::child_path(c->shared(n), base + ".ico"), "icon");
      write(vx::child_path(c->local(n), base + ".ico"), "icon");
    }
    views += "<ViewInfo ViewName=\"C" + std::to_string(n) +
             "\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"" + c->programs(n) + "\"/>";
  }
  write(c->root + "QelDir\\HalvMenu\\VantoraConfig.xml",
        "<?xml version=\"1.0\" encoding=\"GBK\"?><VantoraConfig><VantoraAttr>" + views +
            "</VantoraAttr></VantoraConfig>");
  return *c;
}

void BM_SyncUpToDate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string category = "C" + std::to_string(n);
  Cafe& c = cafe();
  for (auto _ : state) vx::SyncCategoryIcons(category.c_str(), 0);
  // Still up to date: nothing was made or removed.
  std::vector<std::string> icons;
  CPathHelper::Instance().ListIconFiles(icons, c.local(n));
  if (icons.size() != static_cast<std::size_t>(n)) state.SkipWithError("the category changed");
}
BENCHMARK(BM_SyncUpToDate)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ListThreeFolders(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Cafe& c = cafe();
  const CPathHelper& paths = CPathHelper::Instance();
  for (auto _ : state) {
    std::vector<std::string> programs, shared, local;
    paths.ListProgramFiles(programs, c.programs(n));
    paths.ListIconFiles(shared, c.shared(n));
    paths.ListIconFiles(local, c.local(n));
    benchmark::DoNotOptimize(programs.data());
    benchmark::DoNotOptimize(shared.data());
    benchmark::DoNotOptimize(local.data());
  }
}
BENCHMARK(BM_ListThreeFolders)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const vx::bench::BenchTimes t(&argc, argv);
  const double sync500 = t("BM_SyncUpToDate/500"), sync5000 = t("BM_SyncUpToDate/5000");
  const double floor5000 = t("BM_ListThreeFolders/5000");
  // A run filtered to some of the benchmarks prints only the ratios it measured.
  if (floor5000 > 0 && sync5000 > 0)
    std::printf("up-to-date sync / listing its three folders, 5,000 programs: %.2f (goal: 1.2)\n",
                sync5000 / floor5000);
  if (sync500 > 0 && sync5000 > 0)
    std::printf("up-to-date sync, 5,000 programs / 500 programs: %.2f (goal: near 10)\n",
                sync5000 / sync500);
  return 0;
}
