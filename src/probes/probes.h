// Environment probes: whether this machine is a diskless client, where the install root and
// the network drive root are, and the café server's address. Plain functions without state;
// each opens, reads and closes what it needs on every call.
#pragma once

#include <cstdint>

#include "platform/fixed_string.h"
#include "platform/path_buffer.h"

namespace vx {

// The server address: at most 16 bytes are read, into a zero-filled 32-byte buffer, so the
// address always ends in a zero.
using ServerAddressBuffer = FixedString<32>;

bool HasClientFlag();
bool ClientFlagIsMarked();
bool DeviceReportsClient();
bool IsDisklessClient();

// 0 or the system error code of the failing step.
long ReadQelAppPath(PathBuffer& buffer);
long ReadTamrAppPath(PathBuffer& buffer);
long GetInstallRoot(PathBuffer& buffer);
long ReadRegDrive(char* letter);
long GetNetDriveRoot(PathBuffer& buffer);
long ReadMachineValue(const char* key, const char* value, void* data, std::uint32_t size);
long GetServerAddress(ServerAddressBuffer& buffer);

}  // namespace vx
