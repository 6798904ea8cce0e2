// The synchronisation of an up-to-date category (every program has its shared icon and its
// local copy, nothing to make, copy or remove) against listing its three folders alone (the
// floor; goal: at most 1.2 times, at 5,000 programs and at 50,000, a large café's category),
// and its growth from 500 to 5,000 programs (goal: near 10).
// The first click on a category whose icon folders are empty against the work such a click
// must do (the floor, below; goal: at most 1.15 times at 1,000 and 5,000 programs, growing no
// faster than the floor). The folders are real ones on a mapped test drive; the registry and
// the module path are doubles; the programs are read by the native resource reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_cafe.h"
#include "bench_times.h"
#include "catalogue/category_sync.h"
#include "catalogue/icon_extract.h"
#include "catalogue/icon_file.h"
#include "config/shortcut.h"
#include "config/view_info.h"
#include "paths/path_helper.h"
#include "platform/files.h"
#include "platform/path_buffer.h"
#include "platform/platform.h"
#include "platform/resources.h"
#include "probes/probes.h"
#include "unit/catalogue/pe_builder.h"

namespace {

using vx::CPathHelper;

// The café's folders live in the test drive's temporary folder.
struct Cafe : vx::bench::CafePorts {
  std::string programs(int n) const { return root + "Games\\C" + std::to_string(n); }
  std::string shared(int n) const { return root + "QelDir\\HalvMenu\\Icon\\C" + std::to_string(n); }
  std::string local(int n) const { return root + "Menu\\gamemenu\\Icon\\C" + std::to_string(n); }
  // The first-click categories F<n>: programs with icon groups, icon folders kept empty.
  std::string new_programs(int n) const { return root + "Games\\F" + std::to_string(n); }
  std::string new_shared(int n) const {
    return root + "QelDir\\HalvMenu\\Icon\\F" + std::to_string(n);
  }
  std::string new_local(int n) const {
    return root + "Menu\\gamemenu\\Icon\\F" + std::to_string(n);
  }
  std::string floor_icons(int n) const { return root + "Floor\\F" + std::to_string(n); }
  std::string floor_local(int n) const { return root + "Floor\\L" + std::to_string(n); }
};

using vx::bench::write_file;

// Categories C500, C5000 and C50000, each with n programs (a third of them shortcuts, some names
// with GBK characters), their shared icons and local copies.
void fill_cafe(Cafe& cafe) {
  Cafe* c = &cafe;
  const CPathHelper& paths = CPathHelper::Instance();
  std::string views;
  for (int n : {500, 5000, 50000}) {
    paths.CreateFolderChain(c->programs(n));
    paths.CreateFolderChain(c->shared(n));
    paths.CreateFolderChain(c->local(n));
    for (int i = 0; i < n; ++i) {
      const std::string base = (i % 7 ? "Game" : "\xD3\xCE\xCF\xB7") + std::to_string(i);
      write_file(vx::child_path(c->programs(n), base + (i % 3 ? ".exe" : ".lnk")), "program");
      write_file(vx::child_path(c->shared(n), base + ".ico"), "icon");
      write_file(vx::child_path(c->local(n), base + ".ico"), "icon");
    }
    views += "<ViewInfo ViewName=\"C" + std::to_string(n) +
             "\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"" + c->programs(n) + "\"/>";
  }
  // Programs of four icon images, the 32-pixel 8-bit one chosen, as a game's usually are.
  const std::string program =
      vx::test::BuildPeImage(
          vx::test::IconGroupResources(1, {{16, 4, 1}, {32, 4, 2}, {32, 8, 3}, {48, 8, 4}}))
          .bytes;
  for (int n : {1000, 5000}) {
    paths.CreateFolderChain(c->new_programs(n));
    // Both sides find their icon folders there: neither creates one inside the timing.
    paths.CreateFolderChain(c->new_shared(n));
    paths.CreateFolderChain(c->new_local(n));
    paths.CreateFolderChain(c->floor_icons(n));
    paths.CreateFolderChain(c->floor_local(n));
    for (int i = 0; i < n; ++i)
      write_file(vx::child_path(c->new_programs(n), "Game" + std::to_string(i) + ".exe"), program);
    views += "<ViewInfo ViewName=\"F" + std::to_string(n) +
             "\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"" + c->new_programs(n) + "\"/>";
  }
  write_file(c->root + "QelDir\\HalvMenu\\VantoraConfig.xml",
             "<?xml version=\"1.0\" encoding=\"GBK\"?><VantoraConfig><VantoraAttr>" + views +
                 "</VantoraAttr></VantoraConfig>");
}

Cafe& cafe() { return vx::bench::MakeCafeOnce<Cafe>(fill_cafe); }

// Removes the icons of a folder (outside the measured time).
void empty_icons(const std::string& folder) {
  std::vector<std::string> icons;
  CPathHelper::Instance().ListIconFiles(icons, folder);
  for (const std::string& icon : icons) vx::platform().files->delete_file(icon.c_str());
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
BENCHMARK(BM_SyncUpToDate)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ListThreeFolders)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_FirstClick(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string category = "F" + std::to_string(n);
  Cafe& c = cafe();
  for (auto _ : state) {
    state.PauseTiming();
    empty_icons(c.new_shared(n));
    state.ResumeTiming();
    vx::SyncCategoryIcons(category.c_str(), 0);
  }
  std::vector<std::string> icons;
  CPathHelper::Instance().ListIconFiles(icons, c.new_shared(n));
  if (icons.size() != static_cast<std::size_t>(n)) state.SkipWithError("icons were not made");
}
BENCHMARK(BM_FirstClick)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor of a first click: the view's record looked up for its program folder, the network
// drive's and the module's folders found, both icon folders checked (made when missing), the
// program folder and both (empty) icon folders listed, then each program resolved as a
// shortcut would be and loaded once as a data file, its first icon group and the headers of the
// group's images read in place, the chosen image copied and written, and the icon folder listed
// again (the click lists the shared folder again after making icons, to find the local copies
// that go).
void BM_LoadEachProgramOnce(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string category = "F" + std::to_string(n);
  Cafe& c = cafe();
  vx::ResourcePort* resources = vx::platform().resources;
  vx::FilePort* files = vx::platform().files;
  for (auto _ : state) {
    state.PauseTiming();
    empty_icons(c.floor_icons(n));
    state.ResumeTiming();
    const CPathHelper& paths = CPathHelper::Instance();
    vx::VIEWINFO info;
    vx::PathBuffer root;
    if (!vx::LoadViewInfo(category.c_str(), info, 0) || info.ViewAssociateCheck != 1 ||
        vx::GetNetDriveRoot(root) != 0 || vx::GetModuleFolder().empty()) {
      state.SkipWithError("the view or a root was not found");
      break;
    }
    std::string program_folder = info.ViewAssociatePath;
    paths.ToBackslashes(program_folder);
    for (const std::string& folder : {c.floor_icons(n), c.floor_local(n)})
      if (files->attributes(folder.c_str()) == vx::fattr::kInvalid) paths.CreateFolderChain(folder);
    std::vector<std::string> programs, icons, local;
    paths.ListProgramFiles(programs, program_folder);
    paths.ListIconFiles(icons, c.floor_icons(n));
    paths.ListIconFiles(local, c.floor_local(n));
    for (const std::string& p : programs) {
      const std::string source = vx::ResolveShortcut(p.c_str());
      vx::ResourceModuleOwner module(resources, resources->load_data_file(source.c_str()));
      vx::ResourceName first;
      resources->enum_names(module.get(), vx::ResourceType::kGroupIcon,
                            [&first](const vx::ResourceName& g) {
                              first = g;
                              return false;
                            });
      std::string_view group;
      std::size_t count = 0;
      if (!resources->find(module.get(), vx::ResourceType::kGroupIcon, first, &group) ||
          !vx::IconGroupCount(group, &count) || count == 0)
        continue;
      std::string_view chosen;
      for (std::size_t i = 0; i < count; ++i) {
        std::string_view image;
        vx::IconSetImage fields;
        resources->find(module.get(), vx::ResourceType::kIcon,
                        vx::ResourceName::number(vx::IconGroupImageId(group, i)), &image);
        vx::ReadIconImageFields(image, &fields);
        if (i == 0 || vx::IsPreferredIconImage(fields)) chosen = image;
      }
      vx::IconSet one;
      one.image_count = 1;
      one.images.emplace_back();
      vx::FillIconSetImage(chosen, &one.images[0]);
      const std::string base = p.substr(p.rfind('\\') + 1, p.size() - p.rfind('\\') - 5);
      vx::WriteIconFile(one, vx::child_path(c.floor_icons(n), base + ".ico").c_str());
    }
    paths.ListIconFiles(icons, c.floor_icons(n));
    benchmark::DoNotOptimize(icons.data());
    benchmark::DoNotOptimize(local.data());
  }
  std::vector<std::string> icons;
  CPathHelper::Instance().ListIconFiles(icons, c.floor_icons(n));
  if (icons.size() != static_cast<std::size_t>(n)) state.SkipWithError("icons were not written");
}
BENCHMARK(BM_LoadEachProgramOnce)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  const vx::bench::BenchTimes t(&argc, argv);
  const double sync500 = t("BM_SyncUpToDate/500"), sync5000 = t("BM_SyncUpToDate/5000");
  const double floor5000 = t("BM_ListThreeFolders/5000");
  // A run filtered to some of the benchmarks prints only the ratios it measured.
  if (floor5000 > 0 && sync5000 > 0)
    std::printf("up-to-date sync / listing its three folders, 5,000 programs: %.2f (goal: 1.2)\n",
                sync5000 / floor5000);
  const double sync50k = t("BM_SyncUpToDate/50000"), floor50k = t("BM_ListThreeFolders/50000");
  if (floor50k > 0 && sync50k > 0)
    std::printf("up-to-date sync / listing its three folders, 50,000 programs: %.2f (goal: 1.2)\n",
                sync50k / floor50k);
  if (sync500 > 0 && sync5000 > 0)
    std::printf("up-to-date sync, 5,000 programs / 500 programs: %.2f (goal: near 10)\n",
                sync5000 / sync500);
  for (int n : {1000, 5000}) {
    const double click = t("BM_FirstClick/" + std::to_string(n) + "/iterations:10");
    const double floor = t("BM_LoadEachProgramOnce/" + std::to_string(n) + "/iterations:10");
    if (click > 0 && floor > 0)
      std::printf("first click / loading each program once, %d programs: %.2f (goal: 1.15)\n", n,
                  click / floor);
  }
  const double click1 = t("BM_FirstClick/1000/iterations:10"),
               click5 = t("BM_FirstClick/5000/iterations:10");
  const double floor1 = t("BM_LoadEachProgramOnce/1000/iterations:10"),
               floor5 = t("BM_LoadEachProgramOnce/5000/iterations:10");
  if (click1 > 0 && click5 > 0 && floor1 > 0 && floor5 > 0)
    std::printf("first click growth 1,000 to 5,000 programs: %.2f, the floor's: %.2f\n",
                click5 / click1, floor5 / floor1);
  return 0;
}
