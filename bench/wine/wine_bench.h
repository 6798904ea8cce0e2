// What the Wine tier's programs share: a clock read in the process (Wine's start-up is never
// timed), the process's private memory sampled while a step runs, the removal of a folder
// between runs, and the lines the runner script reads:
//   run <seconds> [<private memory growth in bytes>]   one counted run
//   note <text>                                         shown in the runner's log as it is
// A program that finds its case not done (a wrong result, a missing file) says so on stderr and
// exits with 1, so that no figure of a run that did not do the work is ever printed.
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

[[noreturn]] inline void fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("FAIL: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::exit(1);
}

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
