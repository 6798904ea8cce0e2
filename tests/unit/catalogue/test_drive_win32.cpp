/*
 * Gives a test a new temporary folder under a drive letter of its own. Under Wine, known by an
 * extra kernel32 export, the letter is defined through the mount manager with the folder's Unix
 * name; otherwise DefineDosDevice does it. The constructor makes the folder first, then keeps a
 * letter whose root can really be read, and leaves a message in error_ if either step fails. The
 * destructor removes the mapping before the folder.
 */
#include <windows.h>
#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "unit/catalogue/test_drive.h"
#include "win32/support/wine_support.h"

namespace vx::test {
namespace {

// Wine defines a drive letter for a Unix folder through its mount manager, as its
// configuration tool does: the request names the letter and the folder, and the manager makes
// the drive link in the prefix. The request record as the mount manager reads it:
struct UnixDriveRequest {
  ULONG size;  // of the record and the strings behind it
  ULONG type;  // DRIVE_FIXED, or DRIVE_NO_ROOT_DIR to remove the drive
  ULONG fs_type;
  DWORD serial;
  ULONGLONG unix_dev;
  WCHAR letter;               // lower case
  USHORT mount_point_offset;  // of the Unix folder (bytes, zero-terminated), 0 for none
  USHORT device_offset;
  USHORT label_offset;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

using UnixFileName = char*(__cdecl*)(const WCHAR*);

// Looked up at run time because Windows itself has no such export; null therefore also tells the
// two systems apart.
UnixFileName wine_unix_file_name() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? reinterpret_cast<UnixFileName>(
                      reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                : nullptr;
}

// The length of -1 makes the count include the terminating zero: "abc" gives 4, cut back to 3 at
// the end. A failed conversion gives 0 and an empty result, with one character kept meanwhile so
// that w[0] can be addressed.
std::wstring wide(const std::string& s) {
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n : 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], n);
  w.resize(n > 0 ? n - 1 : 0);
  return w;
}

std::string unix_name(const std::string& windows_path) {
  UnixFileName get = wine_unix_file_name();
  if (!get) return {};
  char* name = get(wide(windows_path).c_str());
  if (!name) return {};
  std::string out = name;
  // Wine allocates the name on the process heap and leaves it to the caller to free.
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// An empty folder asks for the drive's removal. Otherwise the folder's bytes and their zero follow
// the record directly, and the offset to them is the size of the record.
bool mount_unix_drive(char letter, const std::string& unix_folder) {
  HANDLE manager =
      CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  std::size_t n = unix_folder.empty() ? 0 : unix_folder.size() + 1;
  std::vector<char> record(sizeof(UnixDriveRequest) + n, 0);
  UnixDriveRequest request{};
  request.size = static_cast<ULONG>(record.size());
  request.type = n ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
  // Setting this bit lowers an ASCII capital: 'X' (0x58) becomes 'x' (0x78).
  request.letter = static_cast<WCHAR>(letter | 0x20);
  if (n) {
    request.mount_point_offset = sizeof(UnixDriveRequest);
    std::memcpy(record.data() + sizeof request, unix_folder.c_str(), n);
  }
  std::memcpy(record.data(), &request, sizeof request);
  DWORD returned = 0;
  BOOL ok = DeviceIoControl(manager, kDefineUnixDrive, record.data(),
                            static_cast<DWORD>(record.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return ok != FALSE;
}

// Bit 0 stands for A, so D is bit 3; the letter must be a capital.
bool drive_exists(char letter) { return GetLogicalDrives() & (1u << (letter - 'A')); }

}  // namespace

TestDrive::TestDrive() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
    char name[MAX_PATH];
    // The process id keeps parallel test programs apart, the counter the drives within one.
    // CreateDirectory fails on an existing name, so a folder taken here is new.
    std::snprintf(name, sizeof name, "%svx-catalogue-%lu-%ld", temp, GetCurrentProcessId(),
                  InterlockedIncrement(&counter));
    if (CreateDirectoryA(name, nullptr)) folder_ = name;
  }
  if (folder_.empty()) {
    error_ = "no temporary folder";
    return;
  }
  const std::string unix_folder = unix_name(folder_);
  for (char letter = 'X'; letter >= 'D' && !letter_; --letter) {
    if (drive_exists(letter)) continue;
    bool mapped = unix_folder.empty()
                      ? DefineDosDeviceA(0, std::string{letter, ':'}.c_str(), folder_.c_str())
                      : mount_unix_drive(letter, unix_folder);
    if (!mapped) continue;
    // A request that succeeded does not prove a usable drive. If the root has no attributes, the
    // mapping is undone and the next letter down is tried.
    if (GetFileAttributesA((std::string{letter, ':', '\\'}).c_str()) != INVALID_FILE_ATTRIBUTES) {
      letter_ = letter;
    } else if (unix_folder.empty()) {
      DefineDosDeviceA(DDD_REMOVE_DEFINITION, std::string{letter, ':'}.c_str(), nullptr);
    } else {
      mount_unix_drive(letter, std::string());
    }
  }
  if (!letter_) error_ = "no drive letter could be mapped to " + folder_;
}

TestDrive::~TestDrive() {
  if (letter_) {
    if (wine_unix_file_name()) {
      mount_unix_drive(letter_, std::string());
    } else {
      DefineDosDeviceA(DDD_REMOVE_DEFINITION, std::string{letter_, ':'}.c_str(), nullptr);
    }
  }
  if (!folder_.empty()) remove_tree(folder_);
}

std::string TestDrive::host_path(const std::string& windows_path) const {
  // On Windows itself the name on disk is the Windows name.
  return wine_unix_file_name() ? unix_name(windows_path) : windows_path;
}

// Searches upwards while TestDrive searches down from X, which keeps the two apart as long as
// letters are plentiful. Zero means that D to W are all in use.
char missing_drive_letter() {
  for (char letter = 'D'; letter <= 'W'; ++letter)
    if (!drive_exists(letter)) return letter;
  return 0;
}

}  // namespace vx::test
