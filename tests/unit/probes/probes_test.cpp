// The environment probes against an in-memory registry and boot device.
#include "probes/probes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/fake_device.h"
#include "doubles/fake_registry.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace vx {
namespace {

using test::FakeDevice;
using test::FakeRegistry;

constexpr const char* kHalvdisk = "System\\CurrentControlSet\\Services\\halvdisk";
constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
constexpr const char* kTamr = "Software\\Halvik\\Tamr";
// Stored little-endian, this number is the bytes 56 4C 41 48, which is the text VLAH that the
// kMarkedBytes case stores as binary.
constexpr std::uint32_t kMarker = 0x48414C56;
constexpr long kInvalidData = 13;

// 淺 (9C 5C) ends in a byte that equals a backslash.
const std::string kShallow = "\x9C\x5C";

// Puts an in-memory registry and device behind the probes for each test, and checks after it that
// no key or device handle was left open. ports_ comes after the two doubles because it holds
// pointers to them: it is built last and destroyed first, so the installed platform does not
// outlive what it points to.
class Probes : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(registry_.open_keys(), 0) << "a key was left open";
    EXPECT_EQ(device_.open_handles(), 0) << "the device was left open";
  }

  FakeRegistry registry_;
  FakeDevice device_;
  ScopedPlatform ports_{Platform{.registry = &registry_, .device = &device_}};
};

// --- diskless client ------------------------------------------------------------------------

enum class Flag {
  kNoKey,
  kKeyWithoutValue,
  kMarked,
  kMarkedBytes,
  kOther,
  // Shorter than four bytes: the flag still counts as present, so the device is not asked, but it
  // cannot equal the marker.
  kShort,
  // Its first four bytes equal the marker, yet eight bytes do not fit the four-byte flag, so it
  // counts as no flag and the device decides.
  kEightBytes,
  kMarkedButFullAccessDenied
};
enum class Dev { kAbsent, kRequestFails, kAnswersZero, kAnswersOne };

// One row sets up the flag and the device and gives what the probes must say. device_asked is the
// opposite of has_flag: a flag that can be read settles the question alone, and then diskless
// equals marked; without one, diskless follows the device's answer.
struct DisklessCase {
  const char* name;
  Flag flag;
  Dev device;
  bool has_flag;
  bool marked;
  bool diskless;
  bool device_asked;
};

const DisklessCase kDisklessCases[] = {
    {"no key, no device", Flag::kNoKey, Dev::kAbsent, false, false, false, true},
    {"no key, request fails", Flag::kNoKey, Dev::kRequestFails, false, false, false, true},
    {"no key, device says server", Flag::kNoKey, Dev::kAnswersZero, false, false, false, true},
    {"no key, device says client", Flag::kNoKey, Dev::kAnswersOne, false, false, true, true},
    {"key without the value", Flag::kKeyWithoutValue, Dev::kAnswersOne, false, false, true, true},
    {"marker", Flag::kMarked, Dev::kAbsent, true, true, true, false},
    {"marker as binary bytes", Flag::kMarkedBytes, Dev::kAbsent, true, true, true, false},
    {"other value, device says client", Flag::kOther, Dev::kAnswersOne, true, false, false, false},
    {"2-byte value", Flag::kShort, Dev::kAnswersOne, true, false, false, false},
    {"8-byte value, device says client", Flag::kEightBytes, Dev::kAnswersOne, false, false, true,
     true},
    {"8-byte value, device says server", Flag::kEightBytes, Dev::kAnswersZero, false, false, false,
     true},
    // Read rights are enough: the flag still decides.
    {"marker, full access denied", Flag::kMarkedButFullAccessDenied, Dev::kAnswersZero, true, true,
     true, false},
};

// Sets up one flag state and expects an empty registry, since kNoKey adds nothing and no case
// clears what an earlier one left.
void script(FakeRegistry& reg, Flag flag) {
  switch (flag) {
    case Flag::kNoKey:
      break;
    case Flag::kKeyWithoutValue:
      reg.add_key(kHalvdisk);
      break;
    case Flag::kMarked:
      reg.set_dword(kHalvdisk, "ClientFlag", kMarker);
      break;
    case Flag::kMarkedBytes:
      reg.set_binary(kHalvdisk, "ClientFlag", "VLAH");
      break;
    case Flag::kOther:
      reg.set_dword(kHalvdisk, "ClientFlag", 1);
      break;
    case Flag::kShort:
      reg.set_binary(kHalvdisk, "ClientFlag", "VL");
      break;
    case Flag::kEightBytes:
      reg.set_value(kHalvdisk, "ClientFlag", test::regtype::kQword,
                    {0x56, 0x4C, 0x41, 0x48, 0, 0, 0, 0});
      break;
    case Flag::kMarkedButFullAccessDenied:
      reg.set_dword(kHalvdisk, "ClientFlag", kMarker);
      reg.deny_full_access(kHalvdisk);
      break;
  }
}

void script(FakeDevice& dev, Dev d) {
  switch (d) {
    case Dev::kAbsent:
      dev.remove();
      break;
    case Dev::kRequestFails:
      dev.fail_requests();
      break;
    case Dev::kAnswersZero:
      dev.answer(0);
      break;
    case Dev::kAnswersOne:
      dev.answer(1);
      break;
  }
}

TEST_F(Probes, DisklessClientIsTheFlagWhenPresentElseTheDevice) {
  for (const DisklessCase& c : kDisklessCases) {
    SCOPED_TRACE(c.name);
    // Fresh doubles for each row hide the fixture's, so no flag, device answer or open count
    // carries over. The inner ScopedPlatform is in force until the end of the loop body.
    FakeRegistry reg;
    FakeDevice dev;
    ScopedPlatform ports(Platform{.registry = &reg, .device = &dev});
    script(reg, c.flag);
    script(dev, c.device);
    EXPECT_EQ(HasClientFlag(), c.has_flag);
    EXPECT_EQ(ClientFlagIsMarked(), c.marked);
    // Checked before IsDisklessClient runs: the two flag probes must not touch the device, and the
    // count of opens afterwards then belongs to IsDisklessClient alone.
    EXPECT_EQ(dev.opens(), 0);
    EXPECT_EQ(IsDisklessClient(), c.diskless);
    EXPECT_EQ(dev.opens() > 0, c.device_asked);
    EXPECT_EQ(dev.open_handles(), 0);
    EXPECT_EQ(reg.open_keys(), 0);
  }
}

TEST_F(Probes, DeviceIsAskedTheClientQueryWithOneZeroedOutputByte) {
  // 0x80 shows that a byte other than 1 also counts as yes.
  device_.answer(0x80);
  EXPECT_TRUE(DeviceReportsClient());
  ASSERT_EQ(device_.requests().size(), 1u);
  const FakeDevice::Request r = device_.requests()[0];
  EXPECT_EQ(r.path, "\\\\.\\KQBZRCtl");
  EXPECT_EQ(r.code, 0x22E01Cu);
  EXPECT_EQ(r.out_size, 1u);
  // The output byte is zero before the request, so leftover memory cannot be taken for a yes if
  // the driver writes nothing.
  EXPECT_EQ(r.out_before, 0);
  EXPECT_EQ(device_.closes(), 1);
}

TEST_F(Probes, FailedDeviceRequestClosesTheDevice) {
  device_.fail_requests();
  EXPECT_FALSE(DeviceReportsClient());
  EXPECT_EQ(device_.requests().size(), 1u);
  EXPECT_EQ(device_.closes(), 1);
}

// --- access rights --------------------------------------------------------------------------

TEST_F(Probes, EachProbeOpensItsKeyWithReadRightsOnly) {
  // Every value the probes below read is set in the own view, so each is satisfied by its first
  // open. A value missing here could send a product probe on to the 64-bit view and upset the
  // count of one open per call.
  registry_.set_dword(kHalvdisk, "ClientFlag", kMarker);
  registry_.set_string(kQel, "AppPath", "D:\\Menu");
  registry_.set_string(kQel, "RegDrive", "Z");
  registry_.set_string(kTamr, "AppPath", "C:\\Tamr");
  PathBuffer path;
  char letter = 0;
  struct {
    const char* name;
    std::function<void()> call;
    const char* key;
    RegAccess access;
  } cases[] = {
      {"HasClientFlag", [] { HasClientFlag(); }, kHalvdisk, RegAccess::kPlain},
      {"ReadQelAppPath", [&] { ReadQelAppPath(path); }, kQel, RegAccess::kPlain},
      {"ReadTamrAppPath", [&] { ReadTamrAppPath(path); }, kTamr, RegAccess::kPlain},
      {"ReadRegDrive", [&] { ReadRegDrive(&letter); }, kQel, RegAccess::kPlain},
      {"ReadMachineValue",
       [] {
         char b[4];
         ReadMachineValue(kQel, "RegDrive", b, 4);
       },
       kQel, RegAccess::kPlain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t before = registry_.opens().size();
    c.call();
    auto opens = registry_.opens();
    ASSERT_EQ(opens.size(), before + 1);
    EXPECT_EQ(opens.back().path, c.key);
    EXPECT_EQ(opens.back().access, c.access);
    EXPECT_EQ(registry_.open_keys(), 0);
  }
}

TEST_F(Probes, WithoutWriteRightsEveryProbeStillReads) {
  registry_.set_dword(kHalvdisk, "ClientFlag", kMarker);
  registry_.set_string(kHalvdisk, "Server", "192.168.0.9");
  registry_.set_string(kQel, "AppPath", "D:\\Menu");
  registry_.set_string(kQel, "RegDrive", "Z");
  registry_.set_string(kQel, "ServerIp", "192.168.0.1");
  registry_.set_string(kTamr, "AppPath", "C:\\Tamr");
  // Denying full access after the values are written leaves the three keys readable; a probe that
  // asked for full access would fail to open its key.
  registry_.deny_full_access(kHalvdisk);
  registry_.deny_full_access(kQel);
  registry_.deny_full_access(kTamr);

  // The Tamr set-up: the flag is read, so the Tamr root, drive and server apply.
  EXPECT_TRUE(HasClientFlag());
  EXPECT_TRUE(ClientFlagIsMarked());
  EXPECT_TRUE(IsDisklessClient());
  PathBuffer root;
  EXPECT_EQ(GetInstallRoot(root), 0);
  EXPECT_EQ(root.view(), "C:\\Tamr\\");
  EXPECT_EQ(GetNetDriveRoot(root), 0);
  EXPECT_EQ(root.view(), "c:\\TamrDir\\");
  ServerAddressBuffer address;
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "192.168.0.9");

  // The Qel set-up.
  registry_.remove_value(kHalvdisk, "ClientFlag");
  // Only the ClientFlag value is gone: the driver's key, its Server value and the Tamr key remain.
  // The choice between the two set-ups therefore rests on the value, not on the key being there.
  EXPECT_EQ(GetInstallRoot(root), 0);
  EXPECT_EQ(root.view(), "D:\\Menu\\");
  char letter = '?';
  EXPECT_EQ(ReadRegDrive(&letter), 0);
  EXPECT_EQ(letter, 'Z');
  EXPECT_EQ(GetNetDriveRoot(root), 0);
  EXPECT_EQ(root.view(), "Z:\\QelDir\\");
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "192.168.0.1");
}

// --- install root ---------------------------------------------------------------------------

struct AppPathCase {
  const char* name;
  std::string stored;  // the value's bytes as stored
  bool binary;         // stored as bytes (no terminating zero added)
  long rc;
  std::string root;  // the result on success
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const AppPathCase kAppPathCases[] = {
    {"backslash added", "D:\\Menu", false, 0, "D:\\Menu\\"},
    {"final backslash kept", "D:\\Menu\\", false, 0, "D:\\Menu\\"},
    {"empty string", "", false, 0, "\\"},
    {"zero bytes", "", true, 0, "\\"},
    {"ends in a character whose trail byte is a backslash", "D:\\" + kShallow, false, 0,
     "D:\\" + kShallow + "\\"},
    {"double-byte folder with a final backslash", "D:\\" + kShallow + "\\", false, 0,
     "D:\\" + kShallow + "\\"},
    {"stored without its zero", "D:\\Menu", true, 0, "D:\\Menu\\"},
    {"stored with two zeros", std::string("D:\\Menu\0\0", 9), true, 0, "D:\\Menu\\"},
    {"256 bytes with the zero", "D:\\" + repeat('a', 252), false, 0,
     "D:\\" + repeat('a', 252) + "\\"},
    {"256 bytes with the zero, final backslash", "D:\\" + repeat('a', 251) + "\\", false, 0,
     "D:\\" + repeat('a', 251) + "\\"},
    {"256 bytes without a zero", "D:\\" + repeat('a', 253), true, 0,
     "D:\\" + repeat('a', 253) + "\\"},
    {"257 bytes with the zero", "D:\\" + repeat('a', 253), false, err::kMoreData, ""},
};

TEST_F(Probes, AppPathEndsInABackslashAndStaysInsideTheBuffer) {
  for (const AppPathCase& c : kAppPathCases) {
    SCOPED_TRACE(c.name);
    if (c.binary) {
      registry_.set_binary(kQel, "AppPath", c.stored);
    } else {
      registry_.set_string(kQel, "AppPath", c.stored);
    }
    PathBuffer buffer;
    // The filler makes two kinds of damage visible: a failed read that changed the text, and a
    // good read that wrote past its new zero. The zero left in the last byte ends the c_str()
    // taken next.
    std::memset(buffer.data(), 0xAA, PathBuffer::capacity() - 1);  // last byte stays zero
    const std::string before(buffer.c_str());
    ASSERT_EQ(ReadQelAppPath(buffer), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(std::string(buffer.c_str()), before) << "a failed read changed the buffer";
      continue;
    }
    EXPECT_EQ(std::string(buffer.c_str()), c.root);
    // Nothing after the new terminating zero was touched.
    for (std::size_t i = c.root.size() + 1; i + 1 < PathBuffer::capacity(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(buffer.bytes()[i]), 0xAA) << "byte " << i;
  }
}

TEST_F(Probes, AppPathReadsReportMissingKeysAndValues) {
  PathBuffer buffer("unchanged");
  EXPECT_EQ(ReadQelAppPath(buffer), err::kFileNotFound);
  EXPECT_EQ(ReadTamrAppPath(buffer), err::kFileNotFound);
  registry_.add_key(kQel);
  EXPECT_EQ(ReadQelAppPath(buffer), err::kFileNotFound);
  EXPECT_EQ(buffer.view(), "unchanged");
}

TEST_F(Probes, InstallRootIsTamrsWhenTheFlagIsReadableElseQels) {
  registry_.set_string(kQel, "AppPath", "D:\\Qel");
  registry_.set_string(kTamr, "AppPath", "E:\\Tamr\\");
  PathBuffer root;
  EXPECT_EQ(GetInstallRoot(root), 0);
  EXPECT_EQ(root.view(), "D:\\Qel\\");

  registry_.set_value(kHalvdisk, "ClientFlag", test::regtype::kQword,
                      std::vector<unsigned char>(8));
  EXPECT_EQ(GetInstallRoot(root), 0);
  EXPECT_EQ(root.view(), "D:\\Qel\\") << "an 8-byte flag is no flag";

  registry_.set_dword(kHalvdisk, "ClientFlag", 7);  // any 4-byte value selects Tamr
  EXPECT_EQ(GetInstallRoot(root), 0);
  EXPECT_EQ(root.view(), "E:\\Tamr\\");

  // Once the flag selects Tamr there is no falling back: Qel's AppPath is still stored, yet the
  // missing Tamr key makes the call fail.
  registry_.remove_key(kTamr);
  EXPECT_EQ(GetInstallRoot(root), err::kFileNotFound);
}

// --- network drive root ---------------------------------------------------------------------

TEST_F(Probes, NetDriveRootIsTheRegDriveLetterBeforeQelDir) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::vector<unsigned char> value;
    long rc;
    const char* root;  // expected buffer afterwards
  } cases[] = {
      {"string Z", test::regtype::kString, {'Z', 0}, 0, "Z:\\QelDir\\"},
      {"number 'Z'", test::regtype::kDword, {'Z', 0, 0, 0}, 0, "Z:\\QelDir\\"},
      {"string x:\\", test::regtype::kString, {'x', ':', '\\', 0}, 0, "x:\\QelDir\\"},
      {"zero bytes", test::regtype::kBinary, {}, kInvalidData, "unchanged"},
      {"number 0", test::regtype::kDword, {0, 0, 0, 0}, kInvalidData, "unchanged"},
      {"8 bytes", test::regtype::kQword, {'Z', 0, 0, 0, 0, 0, 0, 0}, err::kMoreData, "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.set_value(kQel, "RegDrive", c.type, c.value);
    PathBuffer root("unchanged");
    EXPECT_EQ(GetNetDriveRoot(root), c.rc);
    EXPECT_EQ(root.view(), c.root);
  }
}

// The flag's presence decides, not its value, so 0 serves as well as the marker. The root is then
// a fixed text that needs nothing from the Qel key, which is why removing that key later changes
// nothing.
TEST_F(Probes, NetDriveRootWithTheFlagIsTamrDirWhateverRegDriveHolds) {
  PathBuffer root("unchanged");
  EXPECT_EQ(GetNetDriveRoot(root), err::kFileNotFound);
  EXPECT_EQ(root.view(), "unchanged");

  registry_.set_string(kQel, "RegDrive", "Z");
  registry_.set_dword(kHalvdisk, "ClientFlag", 0);
  EXPECT_EQ(GetNetDriveRoot(root), 0);
  EXPECT_EQ(root.view(), "c:\\TamrDir\\");
  registry_.remove_key(kQel);
  // Overwrites the earlier result, so the next check cannot pass on text left from the call
  // before.
  root.assign("x");
  EXPECT_EQ(GetNetDriveRoot(root), 0);
  EXPECT_EQ(root.view(), "c:\\TamrDir\\");
}

// --- server address -------------------------------------------------------------------------

TEST_F(Probes, ServerAddressComesFromTheKeyTheFlagSelects) {
  registry_.set_string(kQel, "ServerIp", "192.168.0.1");
  registry_.set_string(kHalvdisk, "Server", "10.0.0.2");
  ServerAddressBuffer address;
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "192.168.0.1");

  registry_.set_dword(kHalvdisk, "ClientFlag", kMarker);
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "10.0.0.2");

  // Qel's ServerIp is still there, but the flag has chosen the driver's key, and the error is
  // returned instead of the other address.
  registry_.remove_value(kHalvdisk, "Server");
  EXPECT_EQ(GetServerAddress(address), err::kFileNotFound);
}

TEST_F(Probes, ServerAddressIsAtMostFifteenCharacters) {
  struct Case {
    std::string stored;
    bool binary;
    long rc;
    std::string address;
  } cases[] = {
      {"192.168.100.200", false, 0, "192.168.100.200"},   // 16 bytes with the zero
      {"192.168.100.2000", false, err::kMoreData, ""},    // 17 bytes
      {"1234567890123456", true, 0, "1234567890123456"},  // 16 bytes, no zero stored
      {"1.2.3.4", true, 0, "1.2.3.4"},                    // no zero stored, in a used buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    if (c.binary) {
      registry_.set_binary(kQel, "ServerIp", c.stored);
    } else {
      registry_.set_string(kQel, "ServerIp", c.stored);
    }
    ServerAddressBuffer address;
    std::memset(address.data(), 'x', ServerAddressBuffer::capacity() - 1);
    long rc = GetServerAddress(address);
    EXPECT_EQ(rc, c.rc);
    if (rc == 0) {
      EXPECT_EQ(address.view(), c.address);
    }
  }
}

TEST_F(Probes, MachineValueGivesTheOpensOrTheReadsError) {
  char data[8] = {};
  EXPECT_EQ(ReadMachineValue(kQel, "ServerIp", data, sizeof data), err::kFileNotFound);
  registry_.add_key(kQel);
  EXPECT_EQ(ReadMachineValue(kQel, "ServerIp", data, sizeof data), err::kFileNotFound);
  registry_.set_string(kQel, "ServerIp", "10.1.1.1");
  EXPECT_EQ(ReadMachineValue(kQel, "ServerIp", data, sizeof data), err::kMoreData);
  char fits[9] = {};
  EXPECT_EQ(ReadMachineValue(kQel, "ServerIp", fits, sizeof fits), 0);
  EXPECT_STREQ(fits, "10.1.1.1");
  // The value is only read: a key the user may not write is still read.
  registry_.deny_full_access(kQel);
  std::fill(std::begin(fits), std::end(fits), 0);
  EXPECT_EQ(ReadMachineValue(kQel, "ServerIp", fits, sizeof fits), 0);
  EXPECT_STREQ(fits, "10.1.1.1");
}

// --- the two registry views of 64-bit Windows ------------------------------------------------

enum class Place { kNeither, kOwn, kWow64, kBoth };

// The Qel and Tamr values in the control's own (32-bit) view, in the 64-bit view or in both,
// each view with values of its own.
void place_product_values(FakeRegistry& reg, Place place) {
  if (place == Place::kOwn || place == Place::kBoth) {
    reg.set_string(kQel, "AppPath", "D:\\Own");
    reg.set_string(kQel, "RegDrive", "O");
    reg.set_string(kQel, "ServerIp", "10.0.0.32");
    reg.set_string(kTamr, "AppPath", "E:\\Own");
  }
  if (place == Place::kWow64 || place == Place::kBoth) {
    reg.wow64().set_string(kQel, "AppPath", "D:\\Wide");
    reg.wow64().set_string(kQel, "RegDrive", "W");
    reg.wow64().set_string(kQel, "ServerIp", "10.0.0.64");
    reg.wow64().set_string(kTamr, "AppPath", "E:\\Wide");
  }
}

TEST_F(Probes, ProductValuesComeFromTheOwnViewElseFromThe64BitView) {
  // One rc serves four probes because place_product_values puts all four values in a view
  // together. No row sets the flag, so the drive and the server come from Qel; the Tamr root is
  // read by its own function, not chosen by the flag.
  struct Case {
    const char* name;
    Place place;
    long rc;
    std::string_view qel_root;
    std::string_view tamr_root;
    std::string_view drive_root;
    std::string_view server;
  } cases[] = {
      {"neither view", Place::kNeither, err::kFileNotFound, "unchanged", "unchanged", "unchanged",
       ""},
      {"the own view only", Place::kOwn, 0, "D:\\Own\\", "E:\\Own\\", "O:\\QelDir\\", "10.0.0.32"},
      {"the 64-bit view only", Place::kWow64, 0, "D:\\Wide\\", "E:\\Wide\\", "W:\\QelDir\\",
       "10.0.0.64"},
      {"both views: the own view's", Place::kBoth, 0, "D:\\Own\\", "E:\\Own\\", "O:\\QelDir\\",
       "10.0.0.32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRegistry reg;
    reg.wow64();  // 64-bit Windows
    ScopedPlatform ports(Platform{.registry = &reg, .device = &device_});
    place_product_values(reg, c.place);
    PathBuffer qel("unchanged"), tamr("unchanged"), drive("unchanged");
    ServerAddressBuffer server;
    EXPECT_EQ(ReadQelAppPath(qel), c.rc);
    EXPECT_EQ(ReadTamrAppPath(tamr), c.rc);
    EXPECT_EQ(GetNetDriveRoot(drive), c.rc);
    EXPECT_EQ(GetServerAddress(server), c.rc);
    EXPECT_EQ(qel.view(), c.qel_root);
    EXPECT_EQ(tamr.view(), c.tamr_root);
    EXPECT_EQ(drive.view(), c.drive_root);
    EXPECT_EQ(server.view(), c.server);
    // The report of where the value came from follows the read.
    const ProbeValueSource drive_source = NetDriveSource();
    EXPECT_EQ(drive_source.key_opened, c.place != Place::kNeither);
    EXPECT_EQ(drive_source.view == RegistryView::k64Bit, c.place == Place::kWow64);
    EXPECT_EQ(reg.open_keys(), 0);
  }
}

// What each view holds of a probe's value, for the administrator's report: the view in use and
// the other one, where the key has two.
TEST_F(Probes, EachViewsValueIsReadBesideTheOneInUse) {
  struct Case {
    const char* name;
    bool win64;
    Place place;
    bool used_read;
    std::string_view used;
    bool other_read;
    std::string_view other;
  } cases[] = {
      {"both views", true, Place::kBoth, true, "D:\\Own", true, "D:\\Wide"},
      {"the own view only", true, Place::kOwn, true, "D:\\Own", false, ""},
      {"the 64-bit view only: it is the one in use", true, Place::kWow64, true, "D:\\Wide", false,
       ""},
      {"32-bit Windows: one view", false, Place::kOwn, true, "D:\\Own", false, ""},
      {"no value at all", true, Place::kNeither, false, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRegistry reg;
    if (c.win64) reg.wow64();
    ScopedPlatform ports(Platform{.registry = &reg, .device = &device_});
    place_product_values(reg, c.place);
    const ProbeViewValues v = ReadProbeViews(InstallRootSource());
    EXPECT_EQ(v.used_read, c.used_read);
    EXPECT_EQ(v.used, c.used);
    EXPECT_EQ(v.other_read, c.other_read);
    EXPECT_EQ(v.other, c.other);
    if (c.other_read) {
      EXPECT_EQ(v.other_view, RegistryView::k64Bit);
    }
    EXPECT_EQ(reg.open_keys(), 0);
  }
  // The driver's key under SYSTEM is one key for both views.
  FakeRegistry reg;
  reg.wow64().set_dword(kHalvdisk, "ClientFlag", 1);
  reg.set_dword(kHalvdisk, "ClientFlag", 2);
  ScopedPlatform ports(Platform{.registry = &reg, .device = &device_});
  EXPECT_FALSE(ReadProbeViews(ClientFlagSource()).other_read);
}

TEST_F(Probes, EachValueMissingInTheOwnViewIsLookedForInThe64BitView) {
  place_product_values(registry_, Place::kWow64);
  registry_.set_string(kQel, "AppPath", "D:\\Own");  // the own view has the key, one value
  PathBuffer root;
  ASSERT_EQ(ReadQelAppPath(root), 0);
  EXPECT_EQ(root.view(), "D:\\Own\\");
  const std::size_t before = registry_.opens().size();
  ASSERT_EQ(GetNetDriveRoot(root), 0);
  EXPECT_EQ(root.view(), "W:\\QelDir\\");
  ServerAddressBuffer server;
  ASSERT_EQ(GetServerAddress(server), 0);
  EXPECT_EQ(server.view(), "10.0.0.64");

  // The own view first, then the 64-bit view, of the same key; the flag's key in one view only.
  std::vector<std::string> opened;
  const auto opens = registry_.opens();
  for (std::size_t i = before; i < opens.size(); ++i)
    opened.push_back((opens[i].view == RegView::kOwn ? "own " : "64-bit ") + opens[i].path + " " +
                     std::to_string(opens[i].result));
  // Two probes, three opens each. The flag's key is tried first, fails with 2, file not found, and
  // is not tried in the 64-bit view. The own Qel key then opens with 0, but it lacks RegDrive and
  // ServerIp, so the same key is opened in the 64-bit view.
  const std::vector<std::string> expected = {
      std::string("own ") + kHalvdisk + " 2", std::string("own ") + kQel + " 0",
      std::string("64-bit ") + kQel + " 0",   std::string("own ") + kHalvdisk + " 2",
      std::string("own ") + kQel + " 0",      std::string("64-bit ") + kQel + " 0",
  };
  EXPECT_EQ(opened, expected);
}

// The report also tells the type and size of the value the probe reads, from the view that
// answers it.
TEST_F(Probes, EachSourceTellsTheTypeAndSizeOfItsValueInTheViewThatAnswers) {
  registry_.set_string(kQel, "AppPath", "D:\\Own");
  registry_.wow64().set_dword(kQel, "ServerIp", 0x0100007F);
  registry_.wow64().set_string(kQel, "RegDrive", "W");
  struct Case {
    const char* name;
    ProbeValueSource source;
    bool typed;
    std::uint32_t type, size;
    RegistryView view;
  } cases[] = {
      {"own view", InstallRootSource(), true, test::regtype::kString, 7, RegistryView::kOnly},
      {"64-bit view", ServerAddressSource(), true, test::regtype::kDword, 4, RegistryView::k64Bit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.source.typed, c.typed);
    EXPECT_EQ(c.source.type, c.type);
    EXPECT_EQ(c.source.size, c.size);
    EXPECT_EQ(c.source.view, c.view);
  }
  registry_.wow64().remove_value(kQel, "RegDrive");
  EXPECT_FALSE(NetDriveSource().typed) << "no value in either view";
  EXPECT_EQ(registry_.open_keys(), 0);
}

// The report names the key and value each probe reads, picked by the flag as the probe picks
// them, and the view of the key that answers: a value missing in the own view's key is the
// 64-bit view's where that view has the key; the driver's key is the own view's, value or not.
TEST_F(Probes, EachSourceNamesTheKeyAndTheViewItsProbeReads) {
  place_product_values(registry_, Place::kWow64);
  registry_.set_string(kQel, "AppPath", "D:\\Own");  // the own view has the key, one value
  // The own view has a Qel key without RegDrive or ServerIp and no Tamr key at all, so those rows
  // expect the 64-bit view. In the last row the Server value is missing, but its key still opens
  // because ClientFlag is stored there.
  struct Case {
    const char* name;
    ProbeValueSource (*source)();
    bool tamr;  // "ClientFlag" set
    const char* key;
    const char* value;
    bool opened;
    // kOnly is expected both when the own view answers and when no key opens, so the view means
    // little without a look at opened.
    RegistryView view;
  } cases[] = {
      {"flag, none", ClientFlagSource, false, kHalvdisk, "ClientFlag", false, RegistryView::kOnly},
      {"Qel root, own", InstallRootSource, false, kQel, "AppPath", true, RegistryView::kOnly},
      {"Qel drive, 64-bit", NetDriveSource, false, kQel, "RegDrive", true, RegistryView::k64Bit},
      {"Qel server, 64-bit", ServerAddressSource, false, kQel, "ServerIp", true,
       RegistryView::k64Bit},
      {"flag, set", ClientFlagSource, true, kHalvdisk, "ClientFlag", true, RegistryView::kOnly},
      {"Tamr root, 64-bit", InstallRootSource, true, kTamr, "AppPath", true, RegistryView::k64Bit},
      {"Tamr drive: the flag", NetDriveSource, true, kHalvdisk, "ClientFlag", true,
       RegistryView::kOnly},
      {"Tamr server, no value", ServerAddressSource, true, kHalvdisk, "Server", true,
       RegistryView::kOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag is never removed again, so the rows without it must come before the rows with it.
    if (c.tamr) registry_.set_dword(kHalvdisk, "ClientFlag", 7);
    const ProbeValueSource s = c.source();
    EXPECT_STREQ(s.key, c.key);
    EXPECT_STREQ(s.value, c.value);
    EXPECT_EQ(s.key_opened, c.opened);
    EXPECT_EQ(s.view, c.view);
    EXPECT_EQ(registry_.open_keys(), 0);
  }
}

// A missing value sends a product probe to the 64-bit view; a value too long to read does not.
// That view holds an address and a path that would fit, but the own view's values are 17 and 257
// bytes, one over their limits of 16 and 256, and kMoreData comes back.
TEST_F(Probes, AValueTheOwnViewHoldsIsNeverTheOtherViews) {
  place_product_values(registry_, Place::kWow64);
  registry_.set_string(kQel, "ServerIp", "192.168.100.2000");  // too long to be read
  registry_.set_string(kQel, "AppPath", "D:\\" + repeat('a', 253));
  ServerAddressBuffer server;
  EXPECT_EQ(GetServerAddress(server), err::kMoreData);
  PathBuffer root;
  EXPECT_EQ(ReadQelAppPath(root), err::kMoreData);
  // A key of the 64-bit view without the value: the own view's answer.
  registry_.remove_value(kQel, "RegDrive");
  // Both views still have the Qel key, so the error here comes from the missing value, not from a
  // missing key.
  registry_.wow64().remove_value(kQel, "RegDrive");
  EXPECT_EQ(GetNetDriveRoot(root), err::kFileNotFound);
}

TEST_F(Probes, TheDriversKeyIsReadInTheOwnViewOnly) {
  // The 64-bit view of the fake differs only to show that it is not asked: on Windows SYSTEM is
  // one key for both views.
  registry_.wow64().set_dword(kHalvdisk, "ClientFlag", kMarker);
  registry_.wow64().set_string(kHalvdisk, "Server", "10.0.0.64");
  registry_.set_string(kQel, "ServerIp", "10.0.0.32");
  EXPECT_FALSE(HasClientFlag());
  EXPECT_FALSE(IsDisklessClient());
  ServerAddressBuffer server;
  EXPECT_EQ(GetServerAddress(server), 0);
  EXPECT_EQ(server.view(), "10.0.0.32");
  // The log also shows an open whose answer was not used, which the results above could not
  // reveal.
  for (const auto& open : registry_.opens())
    EXPECT_FALSE(open.view == RegView::kWow64 && open.path == kHalvdisk);
}

}  // namespace
}  // namespace vx
