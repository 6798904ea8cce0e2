// System error codes the system's code compares with or that doubles report. The values are
// the platform's own (Win32 error codes), so results travel unchanged across the ports.
#pragma once

namespace vx::err {

constexpr long kSuccess = 0;
constexpr long kFileNotFound = 2;
constexpr long kPathNotFound = 3;
constexpr long kInvalidDrive = 15;
constexpr long kNotReady = 21;
constexpr long kAccessDenied = 5;
constexpr long kInvalidHandle = 6;
constexpr long kWriteFault = 29;
constexpr long kSharingViolation = 32;
constexpr long kNotSupported = 50;
constexpr long kFileExists = 80;
constexpr long kNotEnoughMemory = 8;
constexpr long kInvalidParameter = 87;
constexpr long kAlreadyExists = 183;
constexpr long kMoreData = 234;
constexpr long kNoMoreFiles = 18;
constexpr long kBadNetPath = 53;
constexpr long kNetNameDeleted = 64;
constexpr long kBadNetName = 67;
constexpr long kInvalidName = 123;
constexpr long kModNotFound = 126;
constexpr long kProcNotFound = 127;

// Whether an error says that the file or folder asked for is not there (nor the folder or the
// drive it would be in), as opposed to one that is there, or may be, and could not be reached:
// access denied, a network name gone, a device not ready.
constexpr bool is_not_found(long error) {
  return error == kFileNotFound || error == kPathNotFound || error == kInvalidDrive;
}

}  // namespace vx::err
