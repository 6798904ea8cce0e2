// What the Wine tier's programs share: a clock read in the process (Wine's start-up is never
// timed), the process's private memory sampled while a step runs, the removal of a folder
// between runs, and the lines the runner script reads:
//   run <seconds> [<private memory growth in bytes>]   one counted run
//   note <text>                                         shown in the runner's log as it is
// A program that finds its case not done (a wrong result, a missing file) says so on stderr and
// exits with 1, so that no figure of a run that did not do the work is ever printed.
//
// Turns: the runner starts a case's programs (ours and its floors) side by side, each with
// VX_BENCH_TURN=<case>:<place>:<count>, and they take their runs in turn, run by run, in the
// order of their places: a change of the machine's load then falls on both sides of a pair
// alike. Everything a program does between two runs (setting a run up, checking it) happens in
// its own turn; so does its end, after the last run of all, so that no process works while
// another is timed.
#pragma once

#include <windows.h>
// windows.h first: psapi.h builds on it.
#include <psapi.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win32/handles.h"

namespace vx::winebench {

// Set by the turns: the event that tells the partners that this program gave up.
inline HANDLE& abandoned_event() {
  static HANDLE event = nullptr;
  return event;
}

[[noreturn]] inline void fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("FAIL: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  if (abandoned_event()) SetEvent(abandoned_event());
  std::exit(1);
}

// The turns of VX_BENCH_TURN (see the top); without it every call returns at once.
class Turns {
 public:
  Turns() {
    char text[128] = {};
    const DWORD n = GetEnvironmentVariableA("VX_BENCH_TURN", text, sizeof text);
    if (n == 0 || n >= sizeof text) return;
    std::string spec(text);
    const std::size_t a = spec.rfind(':');
    const std::size_t b = a == std::string::npos ? a : spec.rfind(':', a - 1);
    if (b == std::string::npos) fail("VX_BENCH_TURN is <case>:<place>:<count>, not %s", text);
    const std::string name = spec.substr(0, b);
    place_ = std::atoi(spec.c_str() + b + 1);
    count_ = std::atoi(spec.c_str() + a + 1);
    if (count_ < 2 || place_ < 0 || place_ >= count_) fail("VX_BENCH_TURN %s", text);
    const auto event = [&](const std::string& what, BOOL manual) {
      HANDLE h = CreateEventA(nullptr, manual, FALSE, ("vx-bench-" + name + "-" + what).c_str());
      if (!h) fail("no event for the turns (%lu)", GetLastError());
      return h;
    };
    mine_ = event(std::to_string(place_), FALSE);
    next_ = event(std::to_string((place_ + 1) % count_), FALSE);
    abandoned_event() = event("abandoned", TRUE);
    if (place_ == 0) SetEvent(mine_);
  }
  Turns(const Turns&) = delete;
  Turns& operator=(const Turns&) = delete;

  // Waits until this program's turn has come.
  void begin() {
    if (!mine_) return;
    HANDLE both[] = {mine_, abandoned_event()};
    // A partner whose run never ends is not waited for forever.
    const DWORD waited = WaitForMultipleObjects(2, both, FALSE, 4 * 3600 * 1000);
    if (waited != WAIT_OBJECT_0) fail("a partner of the turns gave up");
  }
  // Gives the turn to the next program.
  void end() {
    if (mine_) SetEvent(next_);
  }
  // After the last run: the last of the ring ends at once, the others once it is done.
  void finish() {
    if (!mine_ || place_ == count_ - 1) return;
    begin();
    end();
  }

 private:
  HANDLE mine_ = nullptr;
  HANDLE next_ = nullptr;
  int place_ = 0;
  int count_ = 0;
};

inline double now_seconds() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

// The process's private bytes. Wine 8 leaves PrivateUsage at 0 and answers PeakPagefileUsage
// with the current PagefileUsage (no peak is kept); its PagefileUsage follows the anonymous
// memory the process has touched, which is what a step's buffers cost.
inline long long private_bytes() {
  PROCESS_MEMORY_COUNTERS_EX c{};
  c.cb = sizeof c;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&c),
                            sizeof c))
    return 0;
  const SIZE_T privately = c.PrivateUsage ? c.PrivateUsage : c.PagefileUsage;
  return static_cast<long long>(privately);
}

// Samples the private bytes every millisecond on a thread of its own from start() to stop(),
// which answers the highest growth over the value at start().
class MemorySampler {
 public:
  void start() {
    base_ = private_bytes();
    peak_ = base_;
    running_ = true;
    thread_ = std::thread([this] {
      while (running_) {
        const long long now = private_bytes();
        if (now > peak_) peak_ = now;
        Sleep(1);
      }
    });
  }
  long long stop() {
    running_ = false;
    thread_.join();
    const long long now = private_bytes();
    if (now > peak_) peak_ = now;
    return peak_ - base_;
  }

 private:
  std::thread thread_;
  std::atomic<bool> running_{false};
  long long base_ = 0;
  long long peak_ = 0;  // written by the sampling thread alone until it is joined
};

// The runs of a case, taken in turn: `setup()` in the first turn, then `one(run)` for the runs 0
// to `runs`, each in a turn of its own (the first of them are not counted: run 0, or as many
// as the case's programs are all told). Partners make as many runs: one with more would wait
// for turns that never come.
template <class Setup, class Run>
void runs_in_turn(long runs, Setup&& setup, Run&& one) {
  Turns turns;
  turns.begin();
  setup();
  for (long run = 0; run <= runs; ++run) {
    if (run > 0) turns.begin();
    one(run);
    turns.end();
  }
  turns.finish();
}

inline void print_run(double seconds, long long bytes = -1) {
  if (bytes < 0)
    std::printf("run %.6f\n", seconds);
  else
    std::printf("run %.6f %lld\n", seconds, bytes);
  std::fflush(stdout);
}

// Removes `folder` with everything below it; true when it is gone.
inline bool remove_tree(const std::string& folder) {
  WIN32_FIND_DATAA entry;
  {
    const win32::FindHandle find(FindFirstFileA((folder + "\\*").c_str(), &entry));
    if (find.valid()) {
      do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          remove_tree(path);
        else
          DeleteFileA(path.c_str());
      } while (FindNextFileA(find.get(), &entry));
    }
  }
  RemoveDirectoryA(folder.c_str());
  return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// The size of a file, -1 when there is none.
inline long long file_size(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The system time as a file time (100-nanosecond units since 1601), as a package is stamped.
inline unsigned long long system_file_time() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The package at `path` read back after a run that began at `since`: it must be `data_len`
// bytes of data behind a header of the right magic, version and length, stamped at or after
// `since` and later than `previous` (the stamp of the package the run replaced), so that a run
// that left the earlier package in place fails. Answers its stamp. The checksum and the data
// are checked by the runner, once, outside the runs.
inline unsigned long long fresh_package_stamp(const std::string& path, unsigned long data_len,
                                              unsigned long long since,
                                              unsigned long long previous) {
  unsigned char h[24] = {};
  DWORD n = 0;
  {
    const win32::Handle in(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in.valid() || !ReadFile(in.get(), h, sizeof h, &n, nullptr) || n != sizeof h)
      fail("no package header in %s", path.c_str());
  }
  const auto le32 = [&](int at) {
    return h[at] | static_cast<unsigned long>(h[at + 1]) << 8 |
           static_cast<unsigned long>(h[at + 2]) << 16 |
           static_cast<unsigned long>(h[at + 3]) << 24;
  };
  if (le32(0) != 0x474D4353 || le32(4) != 0x00000101 || le32(8) != data_len)
    fail("%s has another header (magic %08lX, version %08lX, length %lu)", path.c_str(), le32(0),
         le32(4), le32(8));
  const unsigned long long stamp = static_cast<unsigned long long>(le32(16)) << 32 | le32(12);
  if (stamp < since || stamp <= previous) fail("%s was not made by the run", path.c_str());
  return stamp;
}

// A text of the command line (the ANSI code page) as UTF-16.
inline std::wstring wide(const char* text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  return out;
}

// A number from the command line, or the program fails naming what it is.
inline long number(const char* text, const char* what) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!*text || *end || n < 0) fail("%s is no number: %s", what, text);
  return n;
}

}  // namespace vx::winebench
