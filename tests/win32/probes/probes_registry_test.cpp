// The probes against the real registry of the test prefix and the real (absent) boot device.
// Each case writes the values it needs under HKEY_LOCAL_MACHINE and removes the probes' keys
// before and after. These keys are machine-wide, so this program is the only one that touches
// them while it runs (a CTest resource lock). It runs in a 32-bit prefix and, with
// VX_WINEARCH=win64, in a 64-bit one, where the values are placed in either view or both.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "probes/probes.h"

namespace vx {
namespace {

// Under SYSTEM, which both registry views share. The SOFTWARE keys below exist once per view on a
// 64-bit system.
constexpr const char* kHalvdisk = "System\\CurrentControlSet\\Services\\halvdisk";
constexpr const char* kHalvik = "SOFTWARE\\Halvik";
constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
constexpr const char* kTamr = "Software\\Halvik\\Tamr";
// Stored as a little-endian DWORD, its bytes are 56 4C 41 48, which is "VLAH" in ASCII.
constexpr DWORD kMarker = 0x48414C56;

// The second byte, 5C, is also the code of a backslash. A path ending in this character therefore
// looks finished to code that checks only the last byte.
const std::string kShallow = "\x9C\x5C";  // 淺

// The views of HKEY_LOCAL_MACHINE a test writes in: the 32-bit one (the control's own) and the
// 64-bit one. A 32-bit Windows ignores the flags: it has one view.
constexpr REGSAM kView32 = KEY_WOW64_32KEY;
constexpr REGSAM kView64 = KEY_WOW64_64KEY;

// Removes a key with all it holds, in one view. A missing key is no error, so this can run on a
// clean registry.
void remove_key(const char* key, REGSAM view) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS | view, &h) == ERROR_SUCCESS) {
    // With no subkey named, this empties the key but leaves the key itself. RegDeleteKeyExA
    // refuses a key that still has subkeys, so the emptying comes first.
    RegDeleteTreeA(h, nullptr);
    RegCloseKey(h);
  }
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, view, 0);
}

void remove_probe_keys() {
  // Where there is only one view, the second pass finds nothing left and does no harm.
  for (REGSAM view : {kView32, kView64}) {
    remove_key(kHalvdisk, view);
    remove_key(kQel, view);
    remove_key(kTamr, view);
    remove_key(kHalvik, view);
  }
}

// Creates the key and any missing parents, then stores exactly `size` bytes under the given type.
// Tests can thus store a value of an unexpected type or length. Without a view argument it writes
// to the 32-bit view.
bool set_value(const char* key, const char* name, DWORD type, const void* data, DWORD size,
               REGSAM view = kView32) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

bool set_string(const char* key, const char* name, const std::string& text, REGSAM view = kView32) {
  // The terminating zero is stored and counted, so "Y" takes two bytes. The length limits tested
  // below include it.
  return set_value(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1), view);
}

// Whether this process runs under WoW64, and whether the test was started for a 64-bit prefix.
bool under_wow64() {
  // True only for a 32-bit process on a 64-bit system. If the query itself fails, the answer is
  // false.
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}
bool started_for_win64() {
  const char* arch = std::getenv("VX_WINEARCH");
  return arch && std::string(arch) == "win64";
}

bool set_dword(const char* key, const char* name, DWORD value, REGSAM view = kView32) {
  return set_value(key, name, REG_DWORD, &value, sizeof value, view);
}

// Clears the keys on both sides of each test: before, because an interrupted run may have left
// values behind, and after, so that none stay on the machine. TearDown also runs when a test stops
// at a failed ASSERT.
class RegistryProbes : public ::testing::Test {
 protected:
  void SetUp() override { remove_probe_keys(); }
  void TearDown() override { remove_probe_keys(); }
};

TEST_F(RegistryProbes, NoKeysAndNoDevice) {
  EXPECT_FALSE(HasClientFlag());
  EXPECT_FALSE(ClientFlagIsMarked());
  EXPECT_FALSE(DeviceReportsClient()) << "Wine has no boot device";
  EXPECT_FALSE(IsDisklessClient());
  // Filled beforehand so that the check below can show that a failed look-up leaves the caller's
  // buffer alone.
  PathBuffer buffer("unchanged");
  EXPECT_EQ(GetInstallRoot(buffer), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetNetDriveRoot(buffer), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(buffer.view(), "unchanged");
  ServerAddressBuffer address;
  EXPECT_EQ(GetServerAddress(address), ERROR_FILE_NOT_FOUND);

  // With the Qel key only, the install root is Qel's.
  ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Menu"));
  EXPECT_EQ(GetInstallRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "D:\\Menu\\");
}

TEST_F(RegistryProbes, ClientFlagWithAndWithoutTheMarker) {
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", kMarker));
  EXPECT_TRUE(HasClientFlag());
  EXPECT_TRUE(ClientFlagIsMarked());
  EXPECT_TRUE(IsDisklessClient());

  // The same four bytes as kMarker, stored as binary instead of a DWORD.
  ASSERT_TRUE(set_value(kHalvdisk, "ClientFlag", REG_BINARY, "VLAH", 4));
  EXPECT_TRUE(ClientFlagIsMarked()) << "any type: the four bytes count";

  // A flag that is present but holds another value: HasClientFlag asks only for presence, while
  // IsDisklessClient needs the marker or the device's word.
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", 1));
  EXPECT_TRUE(HasClientFlag());
  EXPECT_FALSE(ClientFlagIsMarked());
  EXPECT_FALSE(IsDisklessClient());
}

TEST_F(RegistryProbes, EightByteClientFlagIsNoFlag) {
  // The low four bytes equal the marker, so a reader that looked at those alone would accept the
  // value. Its size of eight bytes rules it out.
  const unsigned long long flag = kMarker;
  ASSERT_TRUE(set_value(kHalvdisk, "ClientFlag", REG_QWORD, &flag, sizeof flag));
  ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Qel\\"));
  ASSERT_TRUE(set_string(kTamr, "AppPath", "E:\\Tamr\\"));
  ASSERT_TRUE(set_string(kQel, "RegDrive", "Y"));
  EXPECT_FALSE(HasClientFlag());
  EXPECT_FALSE(ClientFlagIsMarked());
  EXPECT_FALSE(IsDisklessClient()) << "the absent device was asked";
  PathBuffer buffer;
  // With no valid flag the Qel values are used, although Tamr has a path of its own.
  EXPECT_EQ(GetInstallRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "D:\\Qel\\");
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "Y:\\QelDir\\");
}

TEST_F(RegistryProbes, AppPathEndsInABackslash) {
  // Three characters and 252 more make 255, so the stored value is exactly 256 bytes. The added
  // backslash brings the result to 257, and one more stored character gives ERROR_MORE_DATA.
  const std::string long_path = "D:\\" + std::string(252, 'm');  // 256 bytes with the zero
  struct {
    std::string stored;
    long rc;
    std::string root;
  } cases[] = {
      {"D:\\Menu", 0, "D:\\Menu\\"},
      {"D:\\Menu\\", 0, "D:\\Menu\\"},
      {"", 0, "\\"},
      {"D:\\" + kShallow, 0, "D:\\" + kShallow + "\\"},
      {"D:\\" + kShallow + "\\", 0, "D:\\" + kShallow + "\\"},
      {long_path, 0, long_path + "\\"},  // 257 bytes with the zero
      {long_path + "m", ERROR_MORE_DATA, ""},
  };
  // The row ending in 9C 5C without a separator must still gain one, giving 9C 5C 5C. The row that
  // has its separator must not gain a second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(set_string(kQel, "AppPath", c.stored));
    ASSERT_TRUE(set_string(kTamr, "AppPath", c.stored));
    // New buffers for each row, so no result can be left over from the row before.
    PathBuffer qel, tamr;
    EXPECT_EQ(ReadQelAppPath(qel), c.rc);
    EXPECT_EQ(ReadTamrAppPath(tamr), c.rc);
    if (c.rc == 0) {
      EXPECT_EQ(std::string(qel.c_str()), c.root);
      EXPECT_EQ(std::string(tamr.c_str()), c.root);
    }
  }
}

TEST_F(RegistryProbes, InstallRootWithTheFlagIsTamrs) {
  ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Qel"));
  ASSERT_TRUE(set_string(kTamr, "AppPath", "E:\\Tamr"));
  // The value is 0 on purpose: the flag's presence alone selects Tamr's path, whatever it holds.
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", 0));
  PathBuffer buffer;
  EXPECT_EQ(GetInstallRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "E:\\Tamr\\");
}

TEST_F(RegistryProbes, RegDriveZWithAndWithoutTheFlag) {
  ASSERT_TRUE(set_string(kQel, "RegDrive", "Z"));
  char letter = 0;
  EXPECT_EQ(ReadRegDrive(&letter), 0);
  EXPECT_EQ(letter, 'Z');
  PathBuffer buffer;
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "Z:\\QelDir\\");

  // Replaces the text with the number 0x5A, stored as 5A 00 00 00. Its first byte is the letter,
  // just as in the text "Z".
  ASSERT_TRUE(set_dword(kQel, "RegDrive", 'Z'));
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "Z:\\QelDir\\");

  // RegDrive is still set, but with the flag present the result is the fixed folder on c: and the
  // letter plays no part.
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", kMarker));
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "c:\\TamrDir\\");
}

TEST_F(RegistryProbes, ServerAddressOfSixteenCharactersFails) {
  ServerAddressBuffer address;
  // Fifteen characters and the zero make 16 bytes, the longest address that fits. The next one
  // needs 17.
  ASSERT_TRUE(set_string(kQel, "ServerIp", "192.168.100.200"));
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "192.168.100.200");

  ASSERT_TRUE(set_string(kQel, "ServerIp", "192.168.100.2000"));
  ServerAddressBuffer too_long;
  EXPECT_EQ(GetServerAddress(too_long), ERROR_MORE_DATA);

  // The overlong ServerIp is still in place. Success here shows that with the flag present the
  // address comes from the driver's key instead.
  ASSERT_TRUE(set_string(kHalvdisk, "Server", "10.0.0.2"));
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", 5));
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "10.0.0.2");
}

// The view tests skip themselves outside WoW64. This one fails if a run meant for a 64-bit prefix
// is not under WoW64, so those skips cannot pass unnoticed.
TEST(RegistryPrefix, IsTheKindTheTestWasStartedFor) {
  EXPECT_EQ(under_wow64(), started_for_win64());
}

class RegistryViews : public RegistryProbes {
 protected:
  void SetUp() override {
    // The skip returns before the base SetUp, so no keys are cleared there. The inherited TearDown
    // still runs.
    if (!under_wow64()) GTEST_SKIP() << "32-bit Windows has one view of the registry";
    RegistryProbes::SetUp();
  }
};

TEST_F(RegistryViews, ProductValuesOfEitherViewAreFoundTheOwnViewFirst) {
  enum Place { kOwnOnly, k64Only, kBoth };
  struct {
    const char* name;
    Place place;
    std::string_view root;
    std::string_view drive;
    std::string_view server;
  } cases[] = {
      {"the 32-bit view (a 32-bit disk software)", kOwnOnly, "D:\\Own\\", "O:\\QelDir\\",
       "10.0.0.32"},
      {"the 64-bit view (a 64-bit disk software)", k64Only, "D:\\Wide\\", "W:\\QelDir\\",
       "10.0.0.64"},
      {"both views: the 32-bit one's", kBoth, "D:\\Own\\", "O:\\QelDir\\", "10.0.0.32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_probe_keys();
    if (c.place != k64Only) {
      ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Own", kView32));
      ASSERT_TRUE(set_string(kQel, "RegDrive", "O", kView32));
      ASSERT_TRUE(set_string(kQel, "ServerIp", "10.0.0.32", kView32));
      ASSERT_TRUE(set_string(kTamr, "AppPath", "D:\\Own", kView32));
    }
    if (c.place != kOwnOnly) {
      ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Wide", kView64));
      ASSERT_TRUE(set_string(kQel, "RegDrive", "W", kView64));
      ASSERT_TRUE(set_string(kQel, "ServerIp", "10.0.0.64", kView64));
      ASSERT_TRUE(set_string(kTamr, "AppPath", "D:\\Wide", kView64));
    }
    PathBuffer root, drive, tamr;
    ServerAddressBuffer server;
    EXPECT_EQ(GetInstallRoot(root), 0);
    EXPECT_EQ(root.view(), c.root);
    EXPECT_EQ(ReadTamrAppPath(tamr), 0);
    EXPECT_EQ(tamr.view(), c.root);
    EXPECT_EQ(GetNetDriveRoot(drive), 0);
    EXPECT_EQ(drive.view(), c.drive);
    EXPECT_EQ(GetServerAddress(server), 0);
    EXPECT_EQ(server.view(), c.server);
    // The administrator's report reads the view in use and the other one.
    const ProbeViewValues views = ReadProbeViews(ServerAddressSource());
    EXPECT_TRUE(views.used_read);
    EXPECT_EQ(views.used, c.server);
    EXPECT_EQ(views.other_read, c.place == kBoth);
    if (c.place == kBoth) {
      EXPECT_EQ(views.other, "10.0.0.64");
      EXPECT_EQ(views.other_view, RegistryView::k64Bit);
    }
  }
}

TEST_F(RegistryViews, AValueMissingInThe32BitViewIsReadFromThe64BitView) {
  ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Own", kView32));
  // The fallback works per value, not per key: the Qel key exists in the 32-bit view and supplies
  // AppPath, yet RegDrive and ServerIp are still looked up in the other view.
  ASSERT_TRUE(set_string(kQel, "RegDrive", "W", kView64));
  ASSERT_TRUE(set_string(kQel, "ServerIp", "10.0.0.64", kView64));
  PathBuffer root;
  EXPECT_EQ(GetInstallRoot(root), 0);
  EXPECT_EQ(root.view(), "D:\\Own\\");
  EXPECT_EQ(GetNetDriveRoot(root), 0);
  EXPECT_EQ(root.view(), "W:\\QelDir\\");
  ServerAddressBuffer server;
  EXPECT_EQ(GetServerAddress(server), 0);
  EXPECT_EQ(server.view(), "10.0.0.64");

  // A value the 32-bit view holds but cannot be read is not replaced by the 64-bit view's.
  ASSERT_TRUE(set_string(kQel, "ServerIp", "192.168.100.2000", kView32));
  ServerAddressBuffer too_long;
  EXPECT_EQ(GetServerAddress(too_long), ERROR_MORE_DATA);
}

// SYSTEM is not redirected: what a 64-bit set-up writes there is what the 32-bit control reads.
TEST_F(RegistryViews, TheDriversKeyIsTheSameInBothViews) {
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", kMarker, kView64));
  // The address is taken from this key only when the flag is found, so the last check needs both
  // values written through the 64-bit view to be visible.
  ASSERT_TRUE(set_string(kHalvdisk, "Server", "10.0.0.2", kView64));
  EXPECT_TRUE(ClientFlagIsMarked());
  ServerAddressBuffer server;
  EXPECT_EQ(GetServerAddress(server), 0);
  EXPECT_EQ(server.view(), "10.0.0.2");
}

}  // namespace
}  // namespace vx
