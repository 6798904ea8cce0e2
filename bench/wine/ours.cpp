// The registered control as a page drives it: created by its class (found from its ProgID),
// its methods called by name through IDispatch. Each command times one path a user waits on,
// inside this process, and prints a "run" line for each counted run; the runs are taken in turn
// with the case's floors when the runner asks for it (wine_bench.h).
//   wine_bench_ours first-click <category> <icons expected> <runs> <icon folder>...
//       the administrator's tab click that makes the category's shared icons; the icon folders
//       are removed before every run, and a first run is not counted
//   wine_bench_ours first-two-clicks <category> <icons expected> <runs> <icon folder>...
//       the same with two clicks, the second copying the icons to the local folder
//   wine_bench_ours up-to-date <category> <icons expected> <runs>
//       the player's tab click of a category whose icons are made and copied: two clicks make
//       them, a third warms up, then the counted ones
//   wine_bench_ours pack <package> <bytes expected> <runs> <uncounted>
//       the administrator's package of the view file, and the private memory it takes on the
//       way; as many first runs as <uncounted> (at least 1) are not counted, and each run's
//       package is read back (its header, its stamp later than the one it replaced)
//   wine_bench_ours page-memory <category> <icons expected> <clicks>
//       the private memory of the page's process after that many tab clicks of an up-to-date
//       category, against before them (after ten that are not counted)
//   wine_bench_ours create-role <result expected>
//       one creation of the control and the client page's role selection, the companion modules
//       loaded with it; the runner starts a process for each run, since the module's load is
//       part of a page's start
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/com/com_owners.h"
#include "wine_bench.h"

namespace {

using vx::win32::Bstr;
using vx::win32::ComPtr;
using vx::win32::Variant;
using vx::winebench::fail;
using vx::winebench::now_seconds;
using vx::winebench::number;
using vx::winebench::print_run;
using vx::winebench::wide;

constexpr const char* kProgId = "VANTORAOCX.VantoraOcxCtrl.1";

Variant text(const char* s) { return Variant(Bstr(wide(s))); }

CLSID control_class() {
  CLSID clsid;
  const HRESULT hr = CLSIDFromProgID(wide(kProgId).c_str(), &clsid);
  if (FAILED(hr)) fail("%s is not registered (0x%08lX)", kProgId, static_cast<unsigned long>(hr));
  return clsid;
}

ComPtr<IDispatch> create(const CLSID& clsid) {
  ComPtr<IDispatch> control;
  const HRESULT hr =
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.put_void());
  if (FAILED(hr) || !control)
    fail("the control could not be created (0x%08lX)", static_cast<unsigned long>(hr));
  return control;
}

// Calls the method `name` with the arguments (first argument first), as a script does: its
// number asked by name, then one method call.
void call(IDispatch* control, const wchar_t* name, std::vector<Variant*> args, Variant* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) fail("no method %ls (0x%08lX)", name, static_cast<unsigned long>(hr));
  std::vector<VARIANTARG> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*(*it)->get());
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                       static_cast<UINT>(reversed.size()), 0};
  hr = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result->put(),
                       nullptr, nullptr);
  if (FAILED(hr)) fail("%ls failed (0x%08lX)", name, static_cast<unsigned long>(hr));
}

// The number of items of a star list.
long items(const Variant& list) {
  if (list->vt != VT_BSTR) return -1;
  long n = 0;
  for (const wchar_t* p = list->bstrVal; p && *p; ++p) n += *p == L'*';
  return n;
}

void tab_click(IDispatch* control, const wchar_t* method, const char* category, long expected) {
  Variant name = text(category), list;
  call(control, method, {&name}, &list);
  if (items(list) != expected)
    fail("%ls(%s) listed %ld icons, not %ld", method, category, items(list), expected);
}

// The first click of a tab (server page), or with `clicks` 2 the first and the second: the
// second copies the icons the first made to the local folder.
int first_click(int argc, char** argv, int clicks) {
  if (argc < 6) fail("%s <category> <icons expected> <runs> <icon folder>...", argv[1]);
  const char* category = argv[2];
  const long expected = number(argv[3], "icons expected");
  const long runs = number(argv[4], "runs");
  ComPtr<IDispatch> control;
  vx::winebench::runs_in_turn(
      runs, [&] { control = create(control_class()); },
      [&](long run) {
        for (int i = 5; i < argc; ++i)
          if (!vx::winebench::remove_tree(argv[i])) fail("%s could not be removed", argv[i]);
        const double start = now_seconds();
        for (int i = 0; i < clicks; ++i)
          tab_click(control.get(), L"KVSIO_TopPaneClick", category, expected);
        const double seconds = now_seconds() - start;
        if (run > 0) print_run(seconds);
      });
  return 0;
}

int up_to_date(int argc, char** argv) {
  if (argc != 5) fail("up-to-date <category> <icons expected> <runs>");
  const char* category = argv[2];
  const long expected = number(argv[3], "icons expected");
  const long runs = number(argv[4], "runs");
  ComPtr<IDispatch> control;
  vx::winebench::runs_in_turn(
      runs,
      [&] {
        // The first click makes the shared icons, the second copies them to the local folder
        // that the player's tab lists; the first run is the warm-up.
        control = create(control_class());
        Variant name = text(category), list;
        for (int i = 0; i < 2; ++i) call(control.get(), L"KVCIO_TopPaneClick", {&name}, &list);
        // What a call through IDispatch costs by itself: the sort of an empty list.
        std::vector<double> calls;
        for (int i = 0; i < 21; ++i) {
          Variant empty = text(""), sorted;
          const double start = now_seconds();
          call(control.get(), L"KVCIO_GameSortClick", {&empty}, &sorted);
          calls.push_back(now_seconds() - start);
        }
        std::sort(calls.begin(), calls.end());
        std::printf("note dispatch %.6f\n", calls[calls.size() / 2]);
      },
      [&](long run) {
        const double start = now_seconds();
        tab_click(control.get(), L"KVCIO_TopPaneClick", category, expected);
        const double seconds = now_seconds() - start;
        if (run > 0) print_run(seconds);
      });
  return 0;
}

int page_memory(int argc, char** argv) {
  if (argc != 5) fail("page-memory <category> <icons expected> <clicks>");
  const char* category = argv[2];
  const long expected = number(argv[3], "icons expected");
  const long clicks = number(argv[4], "clicks");
  const ComPtr<IDispatch> control = create(control_class());
  // Ten clicks first: what the first clicks of a page load and keep for good is not growth.
  for (int i = 0; i < 10; ++i) tab_click(control.get(), L"KVCIO_TopPaneClick", category, expected);
  const long long before = vx::winebench::private_bytes();
  for (long i = 0; i < clicks; ++i)
    tab_click(control.get(), L"KVCIO_TopPaneClick", category, expected);
  std::printf("note growth %lld\n", vx::winebench::private_bytes() - before);
  return 0;
}

int pack(int argc, char** argv) {
  if (argc != 6) fail("pack <package> <bytes expected> <runs> <uncounted>");
  const char* package = argv[2];
  const long long expected = number(argv[3], "bytes expected");
  const long runs = number(argv[4], "runs");
  const long uncounted = number(argv[5], "uncounted runs");
  if (uncounted < 1) fail("at least one run is not counted");
  if (expected < 24) fail("a package holds at least its header");
  ComPtr<IDispatch> control;
  unsigned long long stamp = 0;
  vx::winebench::runs_in_turn(
      runs + uncounted - 1, [&] { control = create(control_class()); },
      [&](long run) {
        Variant made;
        vx::winebench::MemorySampler memory;
        const unsigned long long since = vx::winebench::system_file_time();
        memory.start();
        const double start = now_seconds();
        call(control.get(), L"KVSIO_MakeXMLPak", {}, &made);
        const double seconds = now_seconds() - start;
        const long long growth = memory.stop();
        if (made->vt != VT_BOOL || made->boolVal != VARIANT_TRUE)
          fail("KVSIO_MakeXMLPak answered false");
        const long long size = vx::winebench::file_size(package);
        if (size != expected) fail("the package holds %lld bytes, not %lld", size, expected);
        stamp = vx::winebench::fresh_package_stamp(
            package, static_cast<unsigned long>(expected - 24), since, stamp);
        if (run >= uncounted) print_run(seconds, growth);
      });
  return 0;
}

int create_role(int argc, char** argv) {
  if (argc != 3) fail("create-role <result expected>");
  const std::wstring expected = wide(argv[2]);
  const CLSID clsid = control_class();
  const double start = now_seconds();
  const ComPtr<IDispatch> control = create(clsid);
  const double created = now_seconds();
  // Which of the DLLs that only rare paths need the creation has loaded.
  std::string loaded_after_creation;
  for (const char* dll : {"comctl32.dll", "shell32.dll"})
    loaded_after_creation += std::string(loaded_after_creation.empty() ? "" : ", ") + dll +
                             (GetModuleHandleA(dll) ? " yes" : " no");
  // The café's companion modules are loaded with the module.
  for (const char* companion : {"VantoraS.dll", "VantoraC.dll"})
    if (!GetModuleHandleA(companion)) fail("the control did not load %s", companion);
  Variant role(Bstr(L"客户端")), path;
  call(control.get(), L"KVIO_ISServerOrClient", {&role}, &path);
  const double seconds = now_seconds() - start;
  if (path->vt != VT_BSTR || expected != path->bstrVal)
    fail("the client role answered %ls, not %s", path->vt == VT_BSTR ? path->bstrVal : L"(none)",
         argv[2]);
  print_run(seconds);
  std::printf("note creation %.6f s of it\n", created - start);
  std::printf("note loaded %s\n", loaded_after_creation.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The page's thread has COM in a single-threaded apartment before any control is made.
  const vx::win32::ComInitialization com;
  if (FAILED(com.result())) fail("no COM apartment");
  const char* command = argc > 1 ? argv[1] : "";
  if (!std::strcmp(command, "first-click")) return first_click(argc, argv, 1);
  if (!std::strcmp(command, "first-two-clicks")) return first_click(argc, argv, 2);
  if (!std::strcmp(command, "up-to-date")) return up_to_date(argc, argv);
  if (!std::strcmp(command, "pack")) return pack(argc, argv);
  if (!std::strcmp(command, "page-memory")) return page_memory(argc, argv);
  if (!std::strcmp(command, "create-role")) return create_role(argc, argv);
  fail("commands: first-click, first-two-clicks, up-to-date, pack, create-role, page-memory");
}
