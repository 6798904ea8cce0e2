#include "probes/probes.h"

#include <cstring>
#include <string_view>

#include "platform/ascii.h"
#include "platform/bytes.h"
#include "platform/device.h"
#include "platform/errors.h"
#include "platform/gbk.h"
#include "platform/platform.h"
#include "platform/registry.h"

namespace vx {
namespace {

constexpr const char* kHalvdiskKey = "System\\CurrentControlSet\\Services\\halvdisk";
constexpr const char* kQelKey = "SOFTWARE\\Halvik\\Qel";
constexpr const char* kTamrKey = "Software\\Halvik\\Tamr";

// "HALV" as a little-endian 32-bit number: the disk software's mark of a client machine.
constexpr std::uint32_t kClientMarker = 0x48414C56;

constexpr const char* kBootDevice = "\\\\.\\KQBZRCtl";
// Device type 0x22, function 0x807, buffered, read and write access.
constexpr std::uint32_t kClientQuery = 0x22E01C;

constexpr std::uint32_t kAppPathLimit = 256;
constexpr std::uint32_t kServerAddressLimit = 16;

// ERROR_INVALID_DATA: a "RegDrive" value that holds no drive letter.
constexpr long kInvalidData = 13;

// Every probe only reads, so every key is opened with read rights: a key opened with full
// access rights cannot be opened by a user without the right to write it, and the probe would
// then fail for a value it could read.

// Reads "ClientFlag" into 4 bytes; false when the key or the value cannot be read so.
bool read_client_flag(std::uint32_t* flag) {
  RegistryKey key;
  if (key.open(kHalvdiskKey, RegAccess::kPlain) != 0) return false;
  unsigned char bytes[4] = {};
  std::uint32_t size = sizeof bytes;
  if (key.query("ClientFlag", bytes, &size) != 0) return false;
  *flag = load_le32(bytes);
  return true;
}

// Under WoW64 the keys below SOFTWARE are two: a 32-bit disk software keeps its settings in the
// 32-bit view, the control's own, a 64-bit one in the 64-bit view. SYSTEM (the driver's key) is
// one key for both.
bool has_two_views(std::string_view key_path) {
  constexpr std::string_view kSoftware = "software\\";
  return key_path.size() > kSoftware.size() &&
         ascii_lowered(key_path.substr(0, kSoftware.size())) == kSoftware;
}

// Reads a value of one view; *size is the limit on entry and the bytes read on return. When the
// key opens, *source (if given) records that and the view it was opened in.
long read_view_value(RegView view, const char* key_path, const char* value, void* data,
                     std::uint32_t* size, ProbeValueSource* source) {
  RegistryKey key;
  if (long rc = key.open(key_path, RegAccess::kPlain, view)) return rc;
  if (source) {
    source->key_opened = true;
    source->view = view == RegView::kWow64 ? RegistryView::k64Bit : key.view();
    source->typed = key.query_type(value, &source->type, &source->size) == 0;
  }
  return key.query(value, data, size);
}

// Reads a value under HKEY_LOCAL_MACHINE; *size is the limit on entry and the bytes read on
// return. The control's own view first; where its key or the value is missing there, the same
// key of the 64-bit view, whose answer then counts if it has the key. A value in both views is
// the own view's. *source (if given) tells which key the answer came from.
long read_machine_value(const char* key_path, const char* value, void* data, std::uint32_t* size,
                        ProbeValueSource* source = nullptr) {
  const std::uint32_t limit = *size;
  long rc = read_view_value(RegView::kOwn, key_path, value, data, size, source);
  if (rc != err::kFileNotFound || !has_two_views(key_path)) return rc;
  std::uint32_t size64 = limit;
  ProbeValueSource wow64;
  long rc64 = read_view_value(RegView::kWow64, key_path, value, data, &size64, &wow64);
  if (!wow64.key_opened) return rc;
  if (source) {
    source->key_opened = true;
    source->view = wow64.view;
    source->typed = wow64.typed;
    source->type = wow64.type;
    source->size = wow64.size;
  }
  *size = size64;
  return rc64;
}

// "AppPath" of a boot product's key, made to end in a backslash.
long read_app_path(const char* key_path, PathBuffer& buffer) {
  static_assert(PathBuffer::capacity() >= kAppPathLimit + 2);
  char* out = buffer.data();
  std::uint32_t n = kAppPathLimit;
  if (long rc = read_machine_value(key_path, "AppPath", out, &n)) return rc;
  if (n > kAppPathLimit) n = kAppPathLimit;
  // The text ends at its first zero, or after the bytes read when the value was stored without
  // one. At most 256 bytes were read, so the backslash and the zero always fit.
  const void* zero = std::memchr(out, 0, n);
  std::size_t length = zero ? static_cast<const char*>(zero) - out : n;
  if (!gbk::ends_with_char(std::string_view(out, length), '\\')) out[length++] = '\\';
  out[length] = 0;
  return 0;
}

// Where read_machine_value finds the value, found by reading its first byte as the probe does.
ProbeValueSource source_of(const char* key_path, const char* value) {
  ProbeValueSource source;
  source.key = key_path;
  source.value = value;
  unsigned char probe = 0;
  std::uint32_t size = sizeof probe;
  read_machine_value(key_path, value, &probe, &size, &source);
  return source;
}

// The text of a value in one view, up to its first zero; false when it cannot be read.
bool read_view_text(RegView view, const ProbeValueSource& source, std::string* text,
                    RegistryView* opened_in) {
  char data[kPathBufferSize] = {};
  std::uint32_t size = sizeof data - 1;
  ProbeValueSource where;
  const long rc = read_view_value(view, source.key, source.value, data, &size, &where);
  if (where.key_opened) *opened_in = where.view;
  if (rc != 0) return false;
  data[size < sizeof data - 1 ? size : sizeof data - 1] = 0;
  *text = data;
  return true;
}

}  // namespace

bool HasClientFlag() {
  std::uint32_t flag = 0;
  return read_client_flag(&flag);
}

bool ClientFlagIsMarked() {
  std::uint32_t flag = 0;
  return read_client_flag(&flag) && flag == kClientMarker;
}

bool DeviceReportsClient() {
  BootDevicePort* port = platform().device;
  DeviceHandle device = port->open(kBootDevice);
  if (!device) return false;
  unsigned char answer = 0;
  std::uint32_t returned = 0;
  bool ok = port->control(device, kClientQuery, &answer, sizeof answer, &returned);
  port->close(device);
  return ok && answer != 0;
}

bool IsDisklessClient() { return HasClientFlag() ? ClientFlagIsMarked() : DeviceReportsClient(); }

long ReadQelAppPath(PathBuffer& buffer) { return read_app_path(kQelKey, buffer); }

long ReadTamrAppPath(PathBuffer& buffer) { return read_app_path(kTamrKey, buffer); }

long GetInstallRoot(PathBuffer& buffer) {
  return HasClientFlag() ? ReadTamrAppPath(buffer) : ReadQelAppPath(buffer);
}

long ReadRegDrive(char* letter) {
  unsigned char bytes[4] = {};
  std::uint32_t size = sizeof bytes;
  if (long rc = read_machine_value(kQelKey, "RegDrive", bytes, &size)) return rc;
  // An empty value or a zero first byte names no drive; the caller's root would be empty.
  if (size == 0 || bytes[0] == 0) return kInvalidData;
  *letter = static_cast<char>(bytes[0]);
  return 0;
}

long GetNetDriveRoot(PathBuffer& buffer) {
  if (HasClientFlag()) {
    buffer.assign("c:\\TamrDir\\");
    return 0;
  }
  char letter = 0;
  if (long rc = ReadRegDrive(&letter)) return rc;
  char root[] = "?:\\QelDir\\";
  root[0] = letter;
  buffer.assign(root);
  return 0;
}

long ReadMachineValue(const char* key, const char* value, void* data, std::uint32_t size) {
  return read_machine_value(key, value, data, &size);
}

long GetServerAddress(ServerAddressBuffer& buffer) {
  static_assert(ServerAddressBuffer::capacity() > kServerAddressLimit);
  const bool tamr = HasClientFlag();
  std::uint32_t size = kServerAddressLimit;
  long rc = read_machine_value(tamr ? kHalvdiskKey : kQelKey, tamr ? "Server" : "ServerIp",
                               buffer.data(), &size);
  // The address ends in a zero even when the value was stored without one.
  if (rc == 0) buffer.data()[size < kServerAddressLimit ? size : kServerAddressLimit] = 0;
  return rc;
}

ProbeValueSource ClientFlagSource() { return source_of(kHalvdiskKey, "ClientFlag"); }

ProbeValueSource InstallRootSource() {
  return source_of(HasClientFlag() ? kTamrKey : kQelKey, "AppPath");
}

// The Tamr set-up's root is fixed; the flag that picks it is where it comes from.
ProbeValueSource NetDriveSource() {
  return HasClientFlag() ? ClientFlagSource() : source_of(kQelKey, "RegDrive");
}

ProbeValueSource ServerAddressSource() {
  return HasClientFlag() ? source_of(kHalvdiskKey, "Server") : source_of(kQelKey, "ServerIp");
}

ProbeViewValues ReadProbeViews(const ProbeValueSource& source) {
  ProbeViewValues values;
  if (!source.key_opened || !has_two_views(source.key)) return values;
  const bool from_wow64 = source.view == RegistryView::k64Bit;
  RegistryView ignored = RegistryView::kOnly;
  values.used_read =
      read_view_text(from_wow64 ? RegView::kWow64 : RegView::kOwn, source, &values.used, &ignored);
  values.other_read = read_view_text(from_wow64 ? RegView::kOwn : RegView::kWow64, source,
                                     &values.other, &values.other_view);
  return values;
}

}  // namespace vx
