// Environment probes: whether this machine is a diskless client, where the install root and
// the network drive root are, and the café server's address. Plain functions without state;
// each opens, reads and closes what it needs on every call.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fixed_string.h"
#include "platform/path_buffer.h"
#include "platform/registry.h"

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

// Where a probe reads its value, for a report of the machine's set-up: the key under
// HKEY_LOCAL_MACHINE and the value name the probe picks now (by HasClientFlag, as it does), and
// the registry view the key was opened in when it opens with the probe's rights, and the type
// and size of the value there when the registry tells them.
struct ProbeValueSource {
  const char* key = "";
  const char* value = "";
  bool key_opened = false;
  RegistryView view = RegistryView::kOnly;
  bool typed = false;      // the value is there and its type is known
  std::uint32_t type = 0;  // as the registry numbers it: 1 REG_SZ, 4 REG_DWORD, ...
  std::uint32_t size = 0;  // in bytes
};
ProbeValueSource ClientFlagSource();     // "ClientFlag" of the halvdisk key
ProbeValueSource InstallRootSource();    // "AppPath" of the Tamr or the Qel key
ProbeValueSource NetDriveSource();       // "RegDrive" of the Qel key, or "ClientFlag" (Tamr)
ProbeValueSource ServerAddressSource();  // "Server" of the halvdisk key, or "ServerIp" of Qel

// A probe's value as each view of its key holds it, for a report: the text up to its first zero
// (at most 259 bytes), in the view the probe takes it from (`source`) and in the other view,
// which only keys under SOFTWARE have on 64-bit Windows. A view that lacks the key or the value,
// or holds a longer one, is not read.
struct ProbeViewValues {
  bool used_read = false;
  std::string used;
  bool other_read = false;
  std::string other;
  RegistryView other_view = RegistryView::kOnly;
};
ProbeViewValues ReadProbeViews(const ProbeValueSource& source);

}  // namespace vx
