// The probes against the real registry of the test prefix and the real (absent) boot device.
// Each case writes the values it needs under HKEY_LOCAL_MACHINE and removes the probes' keys
// before and after. These keys are machine-wide, so this program is the only one that touches
// them while it runs (a CTest resource lock).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "probes/probes.h"

namespace vx {
namespace {

constexpr const char* kHalvdisk = "System\\CurrentControlSet\\Services\\halvdisk";
constexpr const char* kHalvik = "SOFTWARE\\Halvik";
constexpr const char* kQel = "SOFTWARE\\Halvik\\Qel";
constexpr const char* kTamr = "Software\\Halvik\\Tamr";
constexpr DWORD kMarker = 0x48414C56;

const std::string kShallow = "\x9C\x5C";  // 淺

void remove_probe_keys() {
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kHalvdisk);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kHalvdisk);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kQel);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kQel);
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTamr);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kTamr);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kHalvik);  // only when nothing else is left in it
}

bool set_value(const char* key, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(h, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

bool set_string(const char* key, const char* name, const std::string& text) {
  return set_value(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool set_dword(const char* key, const char* name, DWORD value) {
  return set_value(key, name, REG_DWORD, &value, sizeof value);
}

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

  ASSERT_TRUE(set_value(kHalvdisk, "ClientFlag", REG_BINARY, "VLAH", 4));
  EXPECT_TRUE(ClientFlagIsMarked()) << "any type: the four bytes count";

  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", 1));
  EXPECT_TRUE(HasClientFlag());
  EXPECT_FALSE(ClientFlagIsMarked());
  EXPECT_FALSE(IsDisklessClient());
}

TEST_F(RegistryProbes, EightByteClientFlagIsNoFlag) {
  const unsigned long long flag = kMarker;
  ASSERT_TRUE(set_value(kHalvdisk, "ClientFlag", REG_QWORD, &flag, sizeof flag));
  ASSERT_TRUE(set_string(kQel, "AppPath", "D:\\Qel\\"));
  ASSERT_TRUE(set_string(kTamr, "AppPath", "E:\\Tamr\\"));
  ASSERT_TRUE(set_string(kQel, "RegDrive", "Y"));
  EXPECT_FALSE(HasClientFlag());
  EXPECT_FALSE(ClientFlagIsMarked());
  EXPECT_FALSE(IsDisklessClient()) << "the absent device was asked";
  PathBuffer buffer;
  EXPECT_EQ(GetInstallRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "D:\\Qel\\");
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "Y:\\QelDir\\");
}

TEST_F(RegistryProbes, AppPathEndsInABackslash) {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(set_string(kQel, "AppPath", c.stored));
    ASSERT_TRUE(set_string(kTamr, "AppPath", c.stored));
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

  ASSERT_TRUE(set_dword(kQel, "RegDrive", 'Z'));
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "Z:\\QelDir\\");

  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", kMarker));
  EXPECT_EQ(GetNetDriveRoot(buffer), 0);
  EXPECT_EQ(buffer.view(), "c:\\TamrDir\\");
}

TEST_F(RegistryProbes, ServerAddressOfSixteenCharactersFails) {
  ServerAddressBuffer address;
  ASSERT_TRUE(set_string(kQel, "ServerIp", "192.168.100.200"));
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "192.168.100.200");

  ASSERT_TRUE(set_string(kQel, "ServerIp", "192.168.100.2000"));
  ServerAddressBuffer too_long;
  EXPECT_EQ(GetServerAddress(too_long), ERROR_MORE_DATA);

  ASSERT_TRUE(set_string(kHalvdisk, "Server", "10.0.0.2"));
  ASSERT_TRUE(set_dword(kHalvdisk, "ClientFlag", 5));
  EXPECT_EQ(GetServerAddress(address), 0);
  EXPECT_EQ(address.view(), "10.0.0.2");
}

}  // namespace
}  // namespace vx
