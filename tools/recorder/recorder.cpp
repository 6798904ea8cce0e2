// A program that records how it was started: its own program file, its command line and its
// current folder, one per line, in "recorder.txt" of its current folder, and then tells the
// test that started it. It takes no arguments, as the launcher starts programs without any.
//
// Win32: the record is written beside and moved into place in one step, then the event
// "vx-recorder-started" is set when the test made one. Natively: the record goes into the FIFO
// "recorder.fifo" of the current folder, which the test holds open for reading.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

int main() {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  const std::string record = std::string(module) + "\n" + GetCommandLineA() + "\n" + folder + "\n";
  FILE* f = std::fopen("recorder.tmp", "wb");
  if (!f) return 1;
  const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  if (std::fclose(f) != 0 || !written) return 1;
  if (!MoveFileExA("recorder.tmp", "recorder.txt", MOVEFILE_REPLACE_EXISTING)) return 1;
  if (HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, "vx-recorder-started")) {
    SetEvent(started);
    CloseHandle(started);
  }
  return 0;
}

#else
#include <limits.h>
#include <unistd.h>

int main(int argc, char** argv) {
  char module[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", module, sizeof module - 1);
  if (n < 0) n = 0;
  char folder[PATH_MAX] = {};
  if (!getcwd(folder, sizeof folder)) folder[0] = 0;
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? " " : "") + std::string(argv[i]);
  const std::string record =
      std::string(module, static_cast<std::size_t>(n)) + "\n" + line + "\n" + folder + "\n";
  FILE* f = std::fopen("recorder.fifo", "wb");
  if (!f) return 1;
  const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  return std::fclose(f) == 0 && written ? 0 : 1;
}
#endif
