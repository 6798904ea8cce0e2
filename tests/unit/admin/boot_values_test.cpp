// Whether check finds a boot value usable as the probes read it: what the control would make of
// each value, by its type and its text.
#include "admin/boot_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vx::admin {
namespace {

// Windows' own numbers for the registry value types, written out so that the table can pass them
// as plain integers; they must keep these values, since the verdicts depend on them.
constexpr std::uint32_t kSz = 1, kExpandSz = 2, kBinary = 3, kDword = 4;

// Each row pairs what the probe read with the registry type it came from, because the same text
// can get a different verdict by type: "X" is fine as kSz but a warning as kDword. With `typed`
// false the type must be ignored, so that row passes kDword on purpose and still expects kOk.
// `read` is the probe's result, not the raw registry data: the empty AppPath arrives as a lone
// backslash and must still be reported as empty.
TEST(AdminBootValues, EachValueIsUsableOnlyAsTheControlCanUseIt) {
  struct Case {
    const char* what;
    BootValue kind;
    std::string read;  // what the probe made of the value
    bool typed;
    std::uint32_t type;
    Level level;
    const char* fault;  // a part of the fault's text; "" for none
  } cases[] = {
      {"an install root", BootValue::kInstallRoot, "D:\\Halv\\", true, kSz, Level::kOk, ""},
      {"a share", BootValue::kInstallRoot, "\\\\server\\menu\\", true, kSz, Level::kOk, ""},
      {"an empty AppPath", BootValue::kInstallRoot, "\\", true, kSz, Level::kProblem, "为空"},
      {"a relative path", BootValue::kInstallRoot, "Halv\\", true, kSz, Level::kProblem,
       "不是完整的路径"},
      {"a server without a share", BootValue::kInstallRoot, "\\\\server\\", true, kSz,
       Level::kProblem, "不是完整的路径"},
      {"a path with a control character", BootValue::kInstallRoot, "D:\\Ha\x01lv\\", true, kSz,
       Level::kProblem, "控制字符"},
      {"a path of bytes: usable, another type", BootValue::kInstallRoot, "D:\\Halv\\", true,
       kBinary, Level::kWarning, "REG_BINARY"},
      {"an expandable path without variables", BootValue::kInstallRoot, "D:\\Halv\\", true,
       kExpandSz, Level::kOk, ""},
      {"an expandable path with a variable, never expanded", BootValue::kInstallRoot,
       "%SystemDrive%\\Halv\\", true, kExpandSz, Level::kProblem, "不展开"},
      {"a type the registry did not tell", BootValue::kInstallRoot, "D:\\Halv\\", false, kDword,
       Level::kOk, ""},
      {"a drive letter", BootValue::kDriveLetter, "X", true, kSz, Level::kOk, ""},
      {"a number whose first byte is a letter", BootValue::kDriveLetter, "X", true, kDword,
       Level::kWarning, "REG_DWORD"},
      {"a digit", BootValue::kDriveLetter, "1", true, kSz, Level::kProblem, "0x31"},
      {"a number whose first byte is no letter", BootValue::kDriveLetter, "\x05", true, kDword,
       Level::kProblem, "REG_DWORD"},
      {"an address", BootValue::kServerAddress, "192.168.0.1", true, kSz, Level::kOk, ""},
      {"an empty address", BootValue::kServerAddress, "", true, kSz, Level::kProblem, "为空"},
      {"a host name", BootValue::kServerAddress, "server", true, kSz, Level::kProblem,
       "不是 IPv4 地址"},
      {"127.0.0.1 stored as a number", BootValue::kServerAddress, "\x7F", true, kDword,
       Level::kProblem, "REG_DWORD"},
      // The socket library reads an address up to a blank or a line end, as the control's
      // statistics socket takes it.
      {"an address and a line end", BootValue::kServerAddress, "192.168.0.1\r\n", true, kSz,
       Level::kOk, ""},
      {"an address and a tab", BootValue::kServerAddress, "192.168.0.1\t", true, kSz, Level::kOk,
       ""},
      {"an address and a blank", BootValue::kServerAddress, "192.168.0.1 ", true, kSz, Level::kOk,
       ""},
      {"a blank before the address", BootValue::kServerAddress, " 192.168.0.1", true, kSz,
       Level::kProblem, "不是 IPv4 地址"},
      {"a control character inside the address", BootValue::kServerAddress, "192.168\x01.0.1", true,
       kSz, Level::kProblem, "不是 IPv4 地址"},
  };
  for (const Case& c : cases) {
    // The rows share the expectations below, so a failure can be told apart only by this trace;
    // EXPECT rather than ASSERT lets the later rows run after one fails.
    SCOPED_TRACE(c.what);
    const BootValueVerdict v = JudgeBootValue(c.kind, c.read, c.typed, c.type);
    EXPECT_EQ(v.level, c.level);
    // A fault is matched by a fragment, so its wording may change around it: the digit "1" only
    // needs its byte, 0x31, somewhere in the text. An empty `fault` is compared exactly, so a
    // usable value must come back with no text at all.
    if (*c.fault)
      EXPECT_NE(v.fault.find(c.fault), std::string::npos) << v.fault;
    else
      EXPECT_EQ(v.fault, "");
  }
}

TEST(AdminBootValues, TypesAndControlCharactersAreNamedForAPerson) {
  EXPECT_EQ(RegistryTypeName(1), "REG_SZ");
  EXPECT_EQ(RegistryTypeName(4), "REG_DWORD");
  EXPECT_EQ(RegistryTypeName(11), "REG_QWORD");
  // A number without a name here falls back to a text that carries the number itself.
  EXPECT_EQ(RegistryTypeName(12), "类型 12");
  // The literal is split because a hex escape takes in every hex digit after it: joined, "\x01b"
  // would be read as one escape and the letter b lost.
  EXPECT_EQ(Printable("a\x7F\x01"
                      "b"),
            "a\\x7F\\x01b");
}

}  // namespace
}  // namespace vx::admin
