// The floors of the Wine tier: the least work each path a user waits on must do, in plain Win32
// calls, timed inside this process like the control's own runs and printed the same way
// (wine_bench.h), the runs taken in turn with the control's when the runner asks for it.
//   wine_bench_floor icons <program folder> <icon folder> <icons expected> <runs> [<per folder>]
//       the icon folder listed, every program of the folder loaded once as a data file, its
//       first icon group found, its images' headers read in place and the chosen image written
//       as a one-image .ico file into the icon folder, which is listed again after; the folder
//       is removed before every run; a first run is not counted. With <per folder> other than 0 the
//       icons go into subfolders of that many each (Wine looks through a folder's entries for each
//       new name it creates there)
//   wine_bench_floor pack <view file> <package> <runs> <uncounted>
//       what the package must do: the network drive's root read, the file read whole (one
//       call) into a zeroed buffer behind 24 bytes of header, the header filled (magic,
//       version, length, the system time) and the additive checksum of 16-bit words summed over
//       header and data, the package written as a new file (one call), flushed and moved over
//       the old one, with the private memory it takes on the way; as many first runs as
//       <uncounted> (at least 1) are not counted, and each run's package is read back (its
//       header, its stamp later than the one it replaced)
//   wine_bench_floor dom <configuration file>
//       one MSXML DOM document created and the file loaded (a process for each run, as the
//       control's creation is timed)
//   wine_bench_floor module <module> <dll>...
//       where a module's load goes (a process for each run): each of the DLLs it imports loaded
//       in turn, then the module itself and its class object; a "step" line each
//   wine_bench_floor list <runs> <folder>...
//       the folders' entries listed (the synchronisation lists three), a first run not counted
//   wine_bench_floor click <runs> <category> <program folder> <shared folder> <local folder>
//                          [<view file>]
//       what a player's tab click must do when nothing changed: the three folders listed, the
//       client manager's request in the channel's own steps (its three objects opened, the
//       1 MiB view mapped and cleared, the request written, signalled and its answer awaited,
//       all closed again), the local folder listed again; a first run not counted. With the
//       view file, also the registry lookups of the roots and the view file's stamp
//   wine_bench_floor start <menu folder>
//       what the client page's start must do, a process for each run as the control's is timed:
//       both companion modules loaded from the menu folder and started, the browser windows
//       swept (each window's document title read), the client manager's role request, the
//       install root read, the dispatcher document loaded and its default entry read, the
//       option document loaded and the run mode read, the statistics socket opened and its
//       thread sending the query, the window presented (title and bars); a "step" line each
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/com/com_owners.h"
// com_owners.h first: it brings windows.h, which the system headers below build on.
#include <exdisp.h>
#include <mshtml.h>
#include <msxml2.h>
#include <winsock2.h>

#include "wine_bench.h"

namespace {

using vx::win32::Bstr;
using vx::win32::ComPtr;
using vx::win32::FindHandle;
using vx::win32::Handle;
using vx::win32::Variant;
using vx::winebench::fail;
using vx::winebench::now_seconds;
using vx::winebench::number;
using vx::winebench::print_run;

// The names of a folder's entries matching `pattern` (a folder and a wildcard).
std::vector<std::string> list(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const FindHandle find(FindFirstFileA(pattern.c_str(), &entry));
  if (!find.valid()) return names;
  do {
    names.emplace_back(entry.cFileName);
  } while (FindNextFileA(find.get(), &entry));
  return names;
}

// The first icon group's name, as the enumeration gives it.
struct GroupName {
  bool found = false;
  bool numeric = false;
  WORD id = 0;
  std::string text;
  LPCSTR name() const { return numeric ? MAKEINTRESOURCEA(id) : text.c_str(); }
};

BOOL CALLBACK first_group(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* group = reinterpret_cast<GroupName*>(param);
  group->found = true;
  group->numeric = IS_INTRESOURCE(name);
  if (group->numeric)
    group->id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  else
    group->text = name;
  return FALSE;
}

// The bytes of one resource of a loaded module, empty when it is missing.
std::string resource(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC found = FindResourceA(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, unsigned long v) {
  put16(out, v & 0xFFFF);
  put16(out, (v >> 16) & 0xFFFF);
}

// Whether an icon image (as its resource holds it) is the one the click prefers: a bitmap 32
// pixels wide of 8, 16 or 24 bits, read from its header in place.
bool preferred_image(const void* bytes, DWORD size) {
  const auto* h = static_cast<const unsigned char*>(bytes);
  if (size < 40 || (h[0] == 0x89 && h[1] == 'P')) return false;  // too short, or a PNG image
  const unsigned long width =
      h[4] | h[5] << 8 | h[6] << 16 | static_cast<unsigned long>(h[7]) << 24;
  const unsigned depth = (h[12] | h[13] << 8) * (h[14] | h[15] << 8);
  return width == 32 && (depth == 8 || depth == 16 || depth == 24);
}

// The icon file of a program's first icon group, of the one image the click chooses (the last
// preferred one, else the first), each image's header read in place and only the chosen one
// copied; false when the program has no complete group.
bool write_icon(const std::string& program, const std::string& target) {
  HMODULE module = LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return false;
  GroupName group;
  EnumResourceNamesA(module, MAKEINTRESOURCEA(14), first_group, reinterpret_cast<LONG_PTR>(&group));
  bool written = false;
  const std::string directory =
      group.found ? resource(module, group.name(), MAKEINTRESOURCEA(14)) : std::string();
  if (directory.size() >= 6) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(directory[i]); };
    const unsigned count = byte(4) | byte(5) << 8;
    const void* chosen = nullptr;
    DWORD chosen_size = 0;
    unsigned chosen_entry = 0, found = 0;
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= directory.size(); ++i) {
      const std::size_t e = 6 + 14 * i;
      HRSRC image = FindResourceA(module, MAKEINTRESOURCEA(byte(e + 12) | byte(e + 13) << 8),
                                  MAKEINTRESOURCEA(3));
      HGLOBAL loaded = image ? LoadResource(module, image) : nullptr;
      const void* bytes = loaded ? LockResource(loaded) : nullptr;
      if (!bytes) break;
      ++found;
      const DWORD size = SizeofResource(module, image);
      if (i == 0 || preferred_image(bytes, size)) {
        chosen = bytes;
        chosen_size = size;
        chosen_entry = i;
      }
    }
    if (found == count && count > 0) {
      std::string file;
      put16(file, 0);
      put16(file, 1);
      put16(file, 1);
      file.append(directory, 6 + 14 * chosen_entry, 8);  // size, colours, reserved, planes, depth
      put32(file, chosen_size);
      put32(file, 6 + 16);
      file.append(static_cast<const char*>(chosen), chosen_size);
      const Handle out(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD done = 0;
      written =
          out.valid() &&
          WriteFile(out.get(), file.data(), static_cast<DWORD>(file.size()), &done, nullptr) &&
          done == file.size();
    }
  }
  FreeLibrary(module);
  return written;
}

int icons(int argc, char** argv) {
  if (argc < 6 || argc > 7)
    fail("icons <program folder> <icon folder> <icons expected> <runs> [<per folder>]");
  const std::string programs = argv[2], target = argv[3];
  const long expected = number(argv[4], "icons expected");
  const long runs = number(argv[5], "runs");
  const long per_folder = argc > 6 ? number(argv[6], "icons per folder") : 0;
  vx::winebench::runs_in_turn(
      runs, [] {},
      [&](long run) {
        if (!vx::winebench::remove_tree(target)) fail("%s could not be removed", target.c_str());
        const double start = now_seconds();
        CreateDirectoryA(target.c_str(), nullptr);
        // The click lists its icon folders before it makes icons, and the shared one again
        // after, to find the local copies that go.
        const std::size_t before = list(target + "\\*.ico").size();
        long written = 0;
        for (const std::string& name : list(programs + "\\*.exe")) {
          std::string folder = target;
          if (per_folder > 0) {
            folder += "\\" + std::to_string(written / per_folder);
            if (written % per_folder == 0) CreateDirectoryA(folder.c_str(), nullptr);
          }
          const std::string base = name.substr(0, name.rfind('.'));
          written += write_icon(programs + "\\" + name, folder + "\\" + base + ".ico");
        }
        const std::size_t after = list(target + "\\*.ico").size();
        const double seconds = now_seconds() - start;
        if (written != expected) fail("%ld icons written, not %ld", written, expected);
        if (before != 0 || (per_folder == 0 && after != static_cast<std::size_t>(expected)))
          fail("the icon folder held %lu icons before the run and %lu after",
               static_cast<unsigned long>(before), static_cast<unsigned long>(after));
        if (run > 0) print_run(seconds);
      });
  return 0;
}

// The package's header: magic, version, length, the file time of packing, the checksum.
constexpr DWORD kPackHeader = 24;

void put32(char* p, DWORD v) { std::memcpy(p, &v, 4); }  // x86 is little-endian

// The unsigned sum of the 16-bit little-endian words of `size` bytes, an odd last byte added
// on its own: two words from each 32-bit load (a loop over single words takes nearly twice as
// long, which would flatter the control's figure).
DWORD word_sum(const char* data, DWORD size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  DWORD sum = 0;
  DWORD i = 0;
  for (; i + 4 <= size; i += 4) {
    DWORD x;
    std::memcpy(&x, p + i, 4);
    sum += (x & 0xFFFF) + (x >> 16);
  }
  for (; i + 1 < size; i += 2) sum += p[i] | static_cast<DWORD>(p[i + 1]) << 8;
  if (i < size) sum += p[i];
  return sum;
}

std::string probed_root(const char* value);

// The package of `source` made as the control must make it, then moved over `package`: the
// network drive's root looked up first, as the control finds its menu folder by it.
bool pack_over(const std::string& source, const std::string& package) {
  if (probed_root("RegDrive").empty()) return false;
  const Handle in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in.valid()) return false;
  const DWORD size = GetFileSize(in.get(), nullptr);
  std::string bytes(kPackHeader + size, '\0');
  char* h = bytes.data();
  DWORD done = 0;
  if (!ReadFile(in.get(), h + kPackHeader, size, &done, nullptr) || done != size) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  put32(h, 0x474D4353);
  put32(h + 4, 0x00000101);
  put32(h + 8, size);
  put32(h + 12, now.dwLowDateTime);
  put32(h + 16, now.dwHighDateTime);
  put32(h + 20, word_sum(h, kPackHeader + size));
  const DWORD total = kPackHeader + size;
  const std::string fresh = package + ".new";
  {
    const Handle out(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid() || !WriteFile(out.get(), h, total, &done, nullptr) || done != total ||
        !FlushFileBuffers(out.get()))
      return false;
  }
  // Moved as the control moves its package: the move itself on the disk before it returns.
  return MoveFileExA(fresh.c_str(), package.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

int pack(int argc, char** argv) {
  if (argc != 6) fail("pack <view file> <package> <runs> <uncounted>");
  const std::string source = argv[2], package = argv[3];
  const long runs = number(argv[4], "runs");
  const long uncounted = number(argv[5], "uncounted runs");
  if (uncounted < 1) fail("at least one run is not counted");
  const long long size = vx::winebench::file_size(source);
  if (size < 0) fail("no %s", source.c_str());
  unsigned long long stamp = 0;
  vx::winebench::runs_in_turn(
      runs + uncounted - 1, [] {},
      [&](long run) {
        vx::winebench::MemorySampler memory;
        const unsigned long long since = vx::winebench::system_file_time();
        memory.start();
        const double start = now_seconds();
        const bool packed = pack_over(source, package);
        const double seconds = now_seconds() - start;
        const long long growth = memory.stop();
        if (!packed) fail("%s could not be packed over %s", source.c_str(), package.c_str());
        if (vx::winebench::file_size(package) != size + kPackHeader)
          fail("%s is not the size of %s and its header", package.c_str(), source.c_str());
        stamp = vx::winebench::fresh_package_stamp(package, static_cast<unsigned long>(size), since,
                                                   stamp);
        if (run >= uncounted) print_run(seconds, growth);
      });
  return 0;
}

// {F5078F32-C551-11D3-89B9-0000F81FE221}: Msxml2.DOMDocument.3.0, the class the XML library
// creates; {2933BF81-7B36-11D2-B20E-00C04F983E60}: IXMLDOMDocument.
const CLSID kDomDocument30 = {
    0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
const IID kXmlDomDocument = {
    0x2933bf81, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

int dom(int argc, char** argv) {
  if (argc != 3) fail("dom <configuration file>");
  const vx::win32::ComInitialization com;
  const std::wstring path = vx::winebench::wide(argv[2]);

  const double start = now_seconds();
  ComPtr<IXMLDOMDocument> document;
  HRESULT hr = CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kXmlDomDocument,
                                document.put_void());
  if (FAILED(hr) || !document) fail("no DOM document (0x%08lX)", static_cast<unsigned long>(hr));
  document->put_async(VARIANT_FALSE);
  Variant file{Bstr(std::wstring_view(path))};
  VARIANT_BOOL loaded = VARIANT_FALSE;
  hr = document->load(*file.get(), &loaded);
  const double seconds = now_seconds() - start;

  ComPtr<IXMLDOMElement> root;
  if (FAILED(hr) || loaded != VARIANT_TRUE || FAILED(document->get_documentElement(root.put())) ||
      !root)
    fail("%s did not load", argv[2]);
  print_run(seconds);
  return 0;
}

int module_load(int argc, char** argv) {
  if (argc < 3) fail("module <module> <dll>...");
  const vx::win32::ComInitialization com;
  double total = 0;
  for (int i = 3; i < argc; ++i) {
    const double start = now_seconds();
    if (!LoadLibraryA(argv[i])) fail("%s did not load", argv[i]);
    const double seconds = now_seconds() - start;
    total += seconds;
    std::printf("step %s %.6f\n", argv[i], seconds);
  }
  double start = now_seconds();
  HMODULE module = LoadLibraryA(argv[2]);
  if (!module) fail("%s did not load (%lu)", argv[2], GetLastError());
  double seconds = now_seconds() - start;
  total += seconds;
  std::printf("step module %.6f\n", seconds);
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (!get) fail("no DllGetClassObject");
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"VANTORAOCX.VantoraOcxCtrl.1", &clsid))) fail("no class");
  start = now_seconds();
  ComPtr<IClassFactory> factory;
  if (FAILED(get(clsid, IID_IClassFactory, factory.put_void())) || !factory)
    fail("no class object");
  seconds = now_seconds() - start;
  total += seconds;
  std::printf("step class-object %.6f\n", seconds);
  print_run(total);
  return 0;
}

// A client manager's request, step by step: 0 when it was answered.
long client_request(short command, const char* text) {
  const Handle request(OpenEventA(EVENT_ALL_ACCESS, FALSE, "Global\\__RUVIVO_COMM_EVENT__"));
  if (!request.valid()) return GetLastError();
  const Handle answer(OpenEventA(EVENT_ALL_ACCESS, FALSE, "Global\\__RUVIVO_MANAGER_EVENT__"));
  if (!answer.valid()) return GetLastError();
  const Handle mapping(
      OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, "Global\\__RUVIVO_COMM_MEMMAP__"));
  if (!mapping.valid()) return GetLastError();
  constexpr std::size_t kView = 0x100000;
  auto* view =
      static_cast<unsigned char*>(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, kView));
  if (!view) return GetLastError();
  std::memset(view, 0, kView);
  view[0] = static_cast<unsigned char>(command);
  std::strcpy(reinterpret_cast<char*>(view + 268), text);
  SetEvent(request.get());
  const DWORD waited = WaitForSingleObject(answer.get(), 1000);
  ResetEvent(answer.get());
  UnmapViewOfFile(view);
  return waited == WAIT_OBJECT_0 ? 0 : 1;
}

// A machine value, the way the probes read one: the key opened, the value read, the key closed.
// Empty when it cannot be read.
std::string machine_value(const char* key_name, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name, 0, KEY_READ, &key) != 0) return {};
  char value[MAX_PATH] = {};
  DWORD size = sizeof value - 1, type = 0;
  const LONG rc =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return rc == 0 && type == REG_SZ ? std::string(value) : std::string();
}

// A root as the Parts find it: first whether the machine is a Tamr client (its flag), then the
// root's own value.
std::string probed_root(const char* value) {
  machine_value("System\\CurrentControlSet\\Services\\halvdisk", "ClientFlag");
  return machine_value("SOFTWARE\\Halvik\\Qel", value);
}

int click(int argc, char** argv) {
  if (argc != 7 && argc != 8)
    fail("click <runs> <category> <program folder> <shared folder> <local folder> [<view file>]");
  const long runs = number(argv[2], "runs");
  const char* category = argv[3];
  const std::string folders[] = {argv[4], argv[5], argv[6]};
  // With the view file: the lookups the Parts also require, the network drive's root before
  // the view lookup and again before the listings, the view file known unchanged by its stamp
  // (its record kept), the install root before the listed folder.
  const char* view_file = argc == 8 ? argv[7] : nullptr;
  vx::winebench::runs_in_turn(
      runs, [] {},
      [&](long run) {
        std::vector<std::vector<std::string>> listed;
        bool probed = true;
        const double start = now_seconds();
        if (view_file) {
          WIN32_FILE_ATTRIBUTE_DATA data;
          probed = !probed_root("RegDrive").empty() &&
                   GetFileAttributesExA(view_file, GetFileExInfoStandard, &data) &&
                   !probed_root("RegDrive").empty();
        }
        for (const std::string& folder : folders) listed.push_back(list(folder + "\\*"));
        const long answered = client_request(3, category);
        if (view_file) probed = probed && !probed_root("AppPath").empty();
        listed.push_back(list(folders[2] + "\\*.ico"));
        const double seconds = now_seconds() - start;
        if (answered != 0) fail("the client manager did not answer (%ld)", answered);
        if (!probed) fail("a root or the view file was not found");
        for (const auto& names : listed)
          if (names.size() <= 2) fail("a folder holds nothing");
        if (run > 0) print_run(seconds);
      });
  return 0;
}

// A value of the café's set-up key, empty when it cannot be read.
std::string qel_value(const char* name) { return machine_value("SOFTWARE\\Halvik\\Qel", name); }

ComPtr<IXMLDOMDocument> load_document(const std::string& path) {
  ComPtr<IXMLDOMDocument> document;
  if (FAILED(CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kXmlDomDocument,
                              document.put_void())) ||
      !document)
    fail("no DOM document");
  document->put_async(VARIANT_FALSE);
  Variant file{Bstr(std::wstring_view(vx::winebench::wide(path.c_str())))};
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (FAILED(document->load(*file.get(), &loaded)) || loaded != VARIANT_TRUE)
    fail("%s did not load", path.c_str());
  return document;
}

// The text of the first node a path selects under `from`, empty when there is none.
std::wstring node_text(IXMLDOMNode* from, const wchar_t* path, ComPtr<IXMLDOMNode>* node) {
  Bstr query{std::wstring_view(path)};
  if (FAILED(from->selectSingleNode(query.get(), node->put())) || !*node) return {};
  Bstr text;
  if (FAILED((*node)->get_text(text.put())) || !text.get()) return {};
  return text.get();
}

int __stdcall started_watcher() { return 1; }

// Loads a companion module and starts it as the control does; false when it is not there.
bool start_companion(const std::string& path) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return false;
  using Start = int(__stdcall*)(int(__stdcall*)());
  auto start =
      reinterpret_cast<Start>(reinterpret_cast<void*>(GetProcAddress(module, "Exp_StartMemory")));
  return start && start(&started_watcher) != 0;
}

// The statistics query's thread: one datagram to the server's port.
struct Query {
  SOCKET socket;
  sockaddr_in to;
  int(WSAAPI* send)(SOCKET, const char*, int, int, const sockaddr*, int);
};
DWORD WINAPI send_query(void* param) {
  auto* q = static_cast<Query*>(param);
  char header[20] = {};
  q->send(q->socket, header, sizeof header, 0, reinterpret_cast<const sockaddr*>(&q->to),
          sizeof q->to);
  return 0;
}

int start(int argc, char** argv) {
  if (argc != 3) fail("start <menu folder>");
  const vx::win32::ComInitialization com;
  const std::string menu = argv[2];
  const char* role = "客户端";
  const std::string role_title = "Halv游戏菜单--客户端";
  const std::wstring wide_title = vx::winebench::wide(role_title.c_str());
  ComPtr<IHTMLDocument2> page;
  ComPtr<IWebBrowser2> browser;
  std::string folder, configuration;
  Query query{INVALID_SOCKET, {}, nullptr};
  struct Step {
    const char* name;
    std::function<void()> work;
  } steps[] = {
      {"companions",
       [&] {
         if (!start_companion(menu + "VantoraS.dll") || !start_companion(menu + "VantoraC.dll"))
           fail("the companions did not start from %s", menu.c_str());
       }},
      {"sweep",
       [&] {
         ComPtr<IShellWindows> windows;
         if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                     windows.put_void())))
           fail("no shell windows");
         long count = 0;
         windows->get_Count(&count);
         for (long i = 0; i < count; ++i) {
           Variant at;
           at.get()->vt = VT_I4;
           at.get()->lVal = i;
           ComPtr<IDispatch> item;
           ComPtr<IWebBrowser2> web;
           ComPtr<IDispatch> document;
           ComPtr<IHTMLDocument2> html;
           if (FAILED(windows->Item(*at.get(), item.put())) || !item ||
               FAILED(item->QueryInterface(IID_IWebBrowser2, web.put_void())) ||
               FAILED(web->get_Document(document.put())) || !document ||
               FAILED(document->QueryInterface(IID_IHTMLDocument2, html.put_void())))
             continue;
           Bstr title;
           if (FAILED(html->get_title(title.put())) || !title.get()) continue;
           if (!browser && wide_title == title.view()) {
             browser = web;
             page = html;
           }
         }
         if (!browser) fail("no window of the client role");
       }},
      {"manager-request",
       [&] {
         if (long r = client_request(1, role)) fail("the client manager answered %ld", r);
       }},
      {"install-root",
       [&] {
         folder = qel_value("AppPath");
         if (folder.empty()) fail("no install root");
         folder += "\\gamemenu\\";
       }},
      {"active-configuration",
       [&] {
         const ComPtr<IXMLDOMDocument> dispatcher = load_document(folder + "DispatherConfig.xml");
         ComPtr<IXMLDOMNode> active;
         if (node_text(dispatcher.get(), L"DispatherXML/IsActiveArea", &active).empty())
           fail("no IsActiveArea");
         ComPtr<IXMLDOMNodeList> entries;
         Bstr query_text{std::wstring_view(L"DispatherXML/FileConfig/Info")};
         if (FAILED(dispatcher->selectNodes(query_text.get(), entries.put())) || !entries)
           fail("no Info entries");
         long n = 0;
         entries->get_length(&n);
         for (long i = 0; i < n; ++i) {
           ComPtr<IXMLDOMNode> item;
           ComPtr<IXMLDOMElement> entry;
           if (FAILED(entries->get_item(i, item.put())) || !item ||
               FAILED(item->QueryInterface(IID_IXMLDOMElement, entry.put_void())))
             continue;
           Variant is_default, name;
           Bstr a{std::wstring_view(L"IsDefault")}, b{std::wstring_view(L"File_Name")};
           if (SUCCEEDED(entry->getAttribute(a.get(), is_default.put())) &&
               is_default.get()->vt == VT_BSTR && std::wstring(is_default.get()->bstrVal) == L"1" &&
               SUCCEEDED(entry->getAttribute(b.get(), name.put())) && name.get()->vt == VT_BSTR) {
             char narrow[MAX_PATH] = {};
             WideCharToMultiByte(CP_ACP, 0, name.get()->bstrVal, -1, narrow, sizeof narrow, nullptr,
                                 nullptr);
             configuration = folder + narrow;
           }
         }
         if (configuration.empty()) fail("no default configuration");
       }},
      {"run-mode",
       [&] {
         const ComPtr<IXMLDOMDocument> options = load_document(configuration);
         ComPtr<IXMLDOMElement> root;
         if (FAILED(options->get_documentElement(root.put())) || !root) fail("no document element");
         ComPtr<IXMLDOMNode> section, mode;
         Bstr section_name{std::wstring_view(L"OPTIONSET")};
         if (FAILED(root->selectSingleNode(section_name.get(), section.put())) || !section)
           fail("no OPTIONSET");
         node_text(section.get(), L"MENURUNMODE", &mode);
         if (!mode) fail("no MENURUNMODE");
       }},
      {"statistics-start",
       [&] {
         const std::string server = qel_value("ServerIp");
         HMODULE sockets = LoadLibraryA("ws2_32.dll");
         if (!sockets || server.empty()) fail("no sockets or no server address");
         using Startup = int(WSAAPI*)(WORD, WSADATA*);
         using Open = SOCKET(WSAAPI*)(int, int, int);
         using Address = unsigned long(WSAAPI*)(const char*);
         using Port = u_short(WSAAPI*)(u_short);
         const auto get = [&](const char* name) {
           return reinterpret_cast<void*>(GetProcAddress(sockets, name));
         };
         WSADATA data;
         if (reinterpret_cast<Startup>(get("WSAStartup"))(MAKEWORD(2, 2), &data) != 0)
           fail("no sockets");
         query.socket = reinterpret_cast<Open>(get("socket"))(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
         if (query.socket == INVALID_SOCKET) fail("no socket");
         query.to.sin_family = AF_INET;
         query.to.sin_port = reinterpret_cast<Port>(get("htons"))(5321);
         query.to.sin_addr.s_addr = reinterpret_cast<Address>(get("inet_addr"))(server.c_str());
         query.send = reinterpret_cast<decltype(query.send)>(get("sendto"));
         HANDLE thread = CreateThread(nullptr, 0, send_query, &query, 0, nullptr);
         if (!thread) fail("no thread");
         CloseHandle(thread);
       }},
      {"present",
       [&] {
         Bstr title{
             std::wstring_view(vx::winebench::wide((role_title + std::string(64, ' ')).c_str()))};
         page->put_title(title.get());
         browser->put_StatusBar(VARIANT_FALSE);
         browser->put_ToolBar(0);
         browser->put_MenuBar(VARIANT_FALSE);
         browser->put_Visible(VARIANT_TRUE);
         browser->put_FullScreen(VARIANT_FALSE);
       }},
  };
  double total = 0;
  for (const Step& step : steps) {
    const double begin = now_seconds();
    step.work();
    const double seconds = now_seconds() - begin;
    total += seconds;
    std::printf("step %s %.6f\n", step.name, seconds);
  }
  print_run(total);
  // The query's thread has its datagram sent before the process ends.
  Sleep(50);
  return 0;
}

int list_folders(int argc, char** argv) {
  if (argc < 4) fail("list <runs> <folder>...");
  const long runs = number(argv[2], "runs");
  vx::winebench::runs_in_turn(
      runs, [] {},
      [&](long run) {
        std::vector<std::vector<std::string>> folders;
        const double start = now_seconds();
        for (int i = 3; i < argc; ++i) folders.push_back(list(std::string(argv[i]) + "\\*"));
        const double seconds = now_seconds() - start;
        for (int i = 3; i < argc; ++i)  // "." and ".." at least
          if (folders[i - 3].size() <= 2) fail("%s holds nothing", argv[i]);
        if (run > 0) print_run(seconds);
      });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* command = argc > 1 ? argv[1] : "";
  if (!std::strcmp(command, "icons")) return icons(argc, argv);
  if (!std::strcmp(command, "pack")) return pack(argc, argv);
  if (!std::strcmp(command, "dom")) return dom(argc, argv);
  if (!std::strcmp(command, "list")) return list_folders(argc, argv);
  if (!std::strcmp(command, "module")) return module_load(argc, argv);
  if (!std::strcmp(command, "click")) return click(argc, argv);
  if (!std::strcmp(command, "start")) return start(argc, argv);
  fail("commands: icons, pack, dom, list, click, module, start");
}
