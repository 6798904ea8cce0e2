#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>

#include "support/test_drive.h"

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

bool under_wine() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel && GetProcAddress(kernel, "wine_get_unix_file_name");
}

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

bool drive_exists(char letter) { return GetLogicalDrives() & (1u << (letter - 'A')); }

}  // namespace

TestDrive::TestDrive() {
  if (folder_.path().empty()) {
    error_ = "no temporary folder";
    return;
  }
  const bool wine = under_wine();
  if (wine && folder_.host().empty()) {
    error_ = "Wine names no host folder for " + folder_.path();
    return;
  }
  // DefineDosDevice takes the folder without its final backslash.
  const std::string target = folder_.path().substr(0, folder_.path().size() - 1);
  for (char letter = 'X'; letter >= 'D' && !letter_; --letter) {
    if (drive_exists(letter)) continue;
    const std::string device{letter, ':'};
    bool mapped = wine ? mount_unix_drive(letter, folder_.host())
                       : DefineDosDeviceA(0, device.c_str(), target.c_str());
    if (!mapped) continue;
    if (GetFileAttributesA((device + "\\").c_str()) != INVALID_FILE_ATTRIBUTES) {
      letter_ = letter;
    } else if (wine) {
      mount_unix_drive(letter, std::string());
    } else {
      DefineDosDeviceA(DDD_REMOVE_DEFINITION, device.c_str(), nullptr);
    }
  }
  if (!letter_) error_ = "no drive letter could be mapped to " + folder_.path();
}

TestDrive::~TestDrive() {
  if (!letter_) return;
  if (under_wine()) {
    mount_unix_drive(letter_, std::string());
  } else {
    DefineDosDeviceA(DDD_REMOVE_DEFINITION, std::string{letter_, ':'}.c_str(), nullptr);
  }
}

char missing_drive_letter() {
  for (char letter = 'D'; letter <= 'W'; ++letter)
    if (!drive_exists(letter)) return letter;
  return 0;
}

}  // namespace vx::test
