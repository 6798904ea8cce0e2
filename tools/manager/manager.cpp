// A stand-in for the server or the client manager: creates the channel's mapping and both
// events under the variant's names, answers each request with a fixed result after a delay
// (or not at all), and logs every request it receives, one line each:
//   request command=<n> param="<bytes>" text="<bytes>" text_bytes=<n>
// Printable ASCII stands as is (with \\ and \"), every other byte as \xHH, so GBK text reads
// as its bytes. The first line, "ready variant=<v>", is written once the objects exist.
//
//   manager.exe --variant server|client [--result N] [--delay MS] [--silent] [--log FILE]
//               [--ready-event NAME] [--count N] [--lifetime MS] [--unlogged]
// It runs until it is stopped, unless --count N (it ends after N requests) or --lifetime MS (it
// ends MS milliseconds after its start) asks it to end by itself, with exit code 0.
// --unlogged: requests are answered without a line each (the ready line is still written), so
// that the answer costs what a manager's own work costs, for timing its callers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bytes.h"

namespace {

constexpr DWORD kViewSize = 0x100000;

struct Names {
  const char* mapping;
  const char* request;
  const char* answer;
};

const Names kServer = {"Global\\__RIZURI_COMM_MEMMAP__", "Global\\__RIZURI_COMM_EVENT__",
                       "Global\\__RIZURI_MANAGER_EVENT__"};
const Names kClient = {"Global\\__RUVIVO_COMM_MEMMAP__", "Global\\__RUVIVO_COMM_EVENT__",
                       "Global\\__RUVIVO_MANAGER_EVENT__"};

struct Options {
  std::string variant = "server";
  long result = 0;
  DWORD delay = 0;
  bool silent = false;
  bool unlogged = false;
  std::string log;
  std::string ready_event;
  long count = -1;
  bool timed = false;  // --lifetime given
  DWORD lifetime = 0;
};

std::string readable(const unsigned char* p, std::size_t max, std::size_t* length) {
  std::string out;
  std::size_t n = 0;
  for (; n < max && p[n]; ++n) {
    unsigned char c = p[n];
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  *length = n;
  return out;
}

void log_line(const Options& o, const std::string& line) {
  if (o.log.empty()) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return;
  }
  if (FILE* f = std::fopen(o.log.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

bool parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--silent") {
      o->silent = true;
    } else if (a == "--unlogged") {
      o->unlogged = true;
    } else if ((a == "--variant" || a == "--result" || a == "--delay" || a == "--log" ||
                a == "--ready-event" || a == "--count" || a == "--lifetime") &&
               (v = next())) {
      if (a == "--variant") o->variant = v;
      if (a == "--result") o->result = std::strtol(v, nullptr, 0);
      if (a == "--delay") o->delay = std::strtoul(v, nullptr, 0);
      if (a == "--log") o->log = v;
      if (a == "--ready-event") o->ready_event = v;
      if (a == "--count") o->count = std::strtol(v, nullptr, 0);
      if (a == "--lifetime") {
        o->timed = true;
        o->lifetime = std::strtoul(v, nullptr, 0);
      }
    } else {
      std::fprintf(stderr, "manager: unknown or incomplete argument %s\n", a.c_str());
      return false;
    }
  }
  return o->variant == "server" || o->variant == "client";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, &o)) return 2;
  const Names& names = o.variant == "server" ? kServer : kClient;

  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kViewSize,
                                      names.mapping);
  HANDLE request = CreateEventA(nullptr, FALSE, FALSE, names.request);  // auto-reset
  HANDLE answer = CreateEventA(nullptr, TRUE, FALSE, names.answer);     // reset by the control
  if (!mapping || !request || !answer) {
    std::fprintf(stderr, "manager: cannot create the channel objects (%lu)\n", GetLastError());
    return 1;
  }
  auto* view =
      static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, kViewSize));
  if (!view) return 1;

  log_line(o, "ready variant=" + o.variant);
  if (!o.ready_event.empty()) {
    if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, o.ready_event.c_str())) {
      SetEvent(ready);
      CloseHandle(ready);
    }
  }

  DWORD start = GetTickCount();
  for (long served = 0; o.count < 0 || served < o.count; ++served) {
    DWORD wait = INFINITE;
    if (o.timed) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= o.lifetime) break;
      wait = o.lifetime - elapsed;
    }
    if (WaitForSingleObject(request, wait) != WAIT_OBJECT_0) break;
    short command = static_cast<short>(vx::load_le16(view));
    if (!o.unlogged) {
      std::size_t param_len = 0, text_len = 0;
      std::string param = readable(view + 8, 260, &param_len);
      std::string text = readable(view + 268, kViewSize - 268, &text_len);
      log_line(o, "request command=" + std::to_string(command) + " param=\"" + param +
                      "\" text=\"" + text + "\" text_bytes=" + std::to_string(text_len));
    }
    if (o.silent) continue;
    if (o.delay) Sleep(o.delay);
    vx::store_le32(view + 4, static_cast<std::uint32_t>(o.result));
    SetEvent(answer);
  }
  UnmapViewOfFile(view);
  CloseHandle(answer);
  CloseHandle(request);
  CloseHandle(mapping);
  return 0;
}
