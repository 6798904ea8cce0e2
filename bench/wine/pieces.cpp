// Where the time of the player's up-to-date tab click goes: each step the click takes, called
// through the control's own libraries in the order the click calls them, timed alone, and the
// whole click without COM. Run from the control's folder (the local icons are beside the
// module), after the click has made and copied the category's icons.
//   wine_bench_pieces <category> <runs>
// Prints "piece <name> <min s> <median s>" for each step and for the whole click.
//   wine_bench_pieces role
// The steps of the client page's role selection, once each in the order the selection takes
// them, in a process of its own (the runner starts one for each run, as the first call of a
// page loads what the steps need): "step <name> <s>" for each.
#include <windows.h>
// windows.h first: the channel's steps below are plain Win32 calls, and COM builds on it.
#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/category_sync.h"
#include "catalogue/top_pane.h"
#include "channel/channel_requests.h"
#include "channel/manager_channel.h"
#include "config/dispatcher.h"
#include "config/option_reader.h"
#include "config/view_info.h"
#include "control/browser_windows.h"
#include "module_state/module_state.h"
#include "paths/path_helper.h"
#include "platform/files.h"
#include "platform/path_buffer.h"
#include "platform/platform.h"
#include "probes/probes.h"
#include "stats/game_stat.h"
#include "wine_bench.h"

namespace {

using vx::winebench::fail;
using vx::winebench::now_seconds;
using vx::winebench::number;

struct Piece {
  const char* name;
  std::function<void()> work;
};

void report(const char* name, std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  const std::size_t n = seconds.size();
  const double median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  std::printf("piece %s %.6f %.6f\n", name, seconds.front(), median);
}

// The client channel's objects opened, its view mapped, cleared or only read, and all closed,
// without a request sent.
void channel_steps(bool zero, bool scan) {
  const vx::ChannelVariant& channel = vx::kClientChannel;
  constexpr std::size_t kView = vx::ManagerRequest::kViewSize;
  HANDLE request = OpenEventA(EVENT_ALL_ACCESS, FALSE, channel.request_event);
  HANDLE answer = OpenEventA(EVENT_ALL_ACCESS, FALSE, channel.answer_event);
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, channel.mapping);
  if (!request || !answer || !mapping) fail("no client channel");
  auto* view =
      static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kView));
  if (!view) fail("no view");
  if (zero) std::memset(view, 0, kView);
  if (scan) {
    volatile unsigned long long sum = 0;
    const auto* words = reinterpret_cast<const unsigned long long*>(view);
    for (std::size_t i = 0; i < kView / sizeof *words; ++i) sum += words[i];
  }
  UnmapViewOfFile(view);
  CloseHandle(mapping);
  CloseHandle(answer);
  CloseHandle(request);
}

}  // namespace

int role() {
  if (FAILED(CoInitialize(nullptr))) fail("no COM apartment");
  std::string result = "客户端";
  vx::RoleWindow window;
  std::string folder;
  vx::PathBuffer option;
  const Piece steps[] = {
      {"title", [&] { vx::StoreRoleTitle(vx::kClientWindowTitle); }},
      {"sweep",
       [&] {
         vx::SweepRoleWindows(2, &window);
         if (!window.held()) fail("the sweep kept no client window");
       }},
      {"manager-request",
       [&] {
         if (long r = vx::LockedClientRequest(1, nullptr, result.c_str()))
           fail("the client manager answered %ld", r);
       }},
      {"install-root",
       [&] {
         vx::PathBuffer root;
         if (vx::GetInstallRoot(root) != 0) fail("no install root");
         folder = std::string(root.view()) + "gamemenu\\";
       }},
      {"active-configuration",
       [&] {
         const std::string name = vx::GetActiveConfigName(folder);
         if (name.empty()) fail("no active configuration");
         result = folder + name;
       }},
      {"run-mode",
       [&] {
         if (vx::ReadXmlOption(result.c_str(), "OPTIONSET", "MENURUNMODE", nullptr, option,
                               vx::kOptionText) != 0)
           fail("%s was not read", result.c_str());
       }},
      {"statistics-start", [&] { vx::StartGameStat(); }},
      {"present", [&] { vx::PresentRoleWindow(0, &window); }},
  };
  for (const Piece& step : steps) {
    const double start = now_seconds();
    step.work();
    std::printf("step %s %.6f\n", step.name, now_seconds() - start);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "role")) return role();
  if (argc != 3) fail("<category> <runs> | role");
  const std::string category = argv[1];
  const long runs = number(argv[2], "runs");
  const std::string folder = vx::CategoryFolderName(category);

  vx::PathBuffer root;
  if (vx::GetNetDriveRoot(root) != 0) fail("no network drive");
  const std::string net_root(root.view());
  if (vx::GetInstallRoot(root) != 0) fail("no install root");
  const std::string install_root(root.view());
  const std::string module_folder = vx::GetModuleFolder();
  vx::VIEWINFO view;
  if (!vx::LoadViewInfo(category.c_str(), view, 0) || view.ViewAssociateCheck != 1)
    fail("%s is not a bound view", category.c_str());
  std::string programs = view.ViewAssociatePath;
  vx::CPathHelper::Instance().ToBackslashes(programs);
  const std::string shared = net_root + "HalvMenu\\Icon\\" + folder;
  const std::string local = module_folder + "Icon\\" + folder;
  const std::string listed = install_root + "gamemenu\\Icon\\" + folder + "\\*.ico";

  // Each piece fails when its work was not done: the category is up to date, so its programs,
  // its shared icons and its local icons are as many, and the click answers the listed names.
  std::vector<std::string> paths;
  std::vector<bool> empty;
  std::size_t programs_found = 0;
  const auto listed_as_many = [&](bool listed_ok, const char* what) {
    if (!listed_ok || paths.empty()) fail("%s listed nothing", what);
    if (!programs_found) programs_found = paths.size();
    if (paths.size() != programs_found)
      fail("%s listed %zu, not %zu", what, paths.size(), programs_found);
  };
  std::string names;
  const vx::CPathHelper& helper = vx::CPathHelper::Instance();
  vx::FilePort* files = vx::platform().files;
  const Piece pieces[] = {
      {"view-record",
       [&] {
         vx::VIEWINFO v;
         if (!vx::LoadViewInfo(category.c_str(), v, 0)) fail("no view record");
       }},
      {"net-drive-root",
       [&] {
         vx::PathBuffer b;
         if (vx::GetNetDriveRoot(b) != 0) fail("no network drive");
       }},
      {"module-folder",
       [&] {
         if (vx::GetModuleFolder() != module_folder) fail("another module folder");
       }},
      {"list-programs",
       [&] { listed_as_many(helper.ListProgramFiles(paths, programs), "the program folder"); }},
      {"list-shared",
       [&] { listed_as_many(helper.ListIconFiles(paths, shared, &empty), "the shared folder"); }},
      {"list-local",
       [&] { listed_as_many(helper.ListIconFiles(paths, local, &empty), "the local folder"); }},
      {"folders-there",
       [&] {
         if (files->attributes(shared.c_str()) == vx::fattr::kInvalid ||
             files->attributes(local.c_str()) == vx::fattr::kInvalid)
           fail("an icon folder is missing");
       }},
      {"sync-whole", [&] { vx::SyncCategoryIcons(category.c_str(), 0); }},
      {"clear-game-name", [&] { vx::ClearLastGameName(); }},
      {"manager-request",
       [&] {
         if (long r = vx::LockedClientRequest(3, nullptr, category.c_str()))
           fail("the client manager answered %ld", r);
       }},
      {"install-root",
       [&] {
         vx::PathBuffer b;
         if (vx::GetInstallRoot(b) != 0) fail("no install root");
       }},
      {"list-icons",
       [&] {
         names = vx::catalogue::ListIconNames(listed, "");
         if (static_cast<std::size_t>(std::count(names.begin(), names.end(), '*')) !=
             programs_found)
           fail("%s holds no icon for each program", listed.c_str());
       }},
      {"channel-objects", [&] { channel_steps(false, false); }},
      {"channel-objects-view-written", [&] { channel_steps(true, false); }},
      {"channel-objects-view-read", [&] { channel_steps(false, true); }},
      {"click-whole",
       [&] {
         if (vx::catalogue::KVCIO_TopPaneClick(category.c_str(), 0) != names)
           fail("the click answered other names than the listing");
       }},
  };
  for (const Piece& piece : pieces) {
    std::vector<double> seconds;
    for (long run = 0; run <= runs; ++run) {
      const double start = now_seconds();
      piece.work();
      if (run > 0) seconds.push_back(now_seconds() - start);
    }
    report(piece.name, seconds);
  }
  return 0;
}
