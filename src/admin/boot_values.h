// Whether the control can use a boot product's value as the probes read it: an install root,
// a drive letter, a server address. The probes take whatever bytes a value holds, of any type;
// check tells the administrator when those bytes are no usable value, and what they should be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "admin/check_report.h"

namespace vx::admin {

enum class BootValue {
  kInstallRoot,    // AppPath, as GetInstallRoot makes it (ending in a backslash)
  kDriveLetter,    // the first byte of RegDrive
  kServerAddress,  // ServerIp or halvdisk's Server, as GetServerAddress reads it
};

// The registry's name of a value type ("REG_SZ", "REG_DWORD", ...); "类型 N" for another.
std::string RegistryTypeName(std::uint32_t type);

// The type each of the values is stored as by the boot products' set-up tools.
constexpr const char* kBootValueType = "REG_SZ";

struct BootValueVerdict {
  // kOk; kWarning: the control uses it, though it is stored as another type than a string;
  // kProblem: the control cannot use it.
  Level level = Level::kOk;
  std::string fault;  // what is wrong (GBK), empty when ok
};

// `read` is what the probe made of the value; `typed` whether the registry told its `type`.
BootValueVerdict JudgeBootValue(BootValue kind, std::string_view read, bool typed,
                                std::uint32_t type);

// A value's text for a report line: control characters and DEL as \xNN.
std::string Printable(std::string_view text);

}  // namespace vx::admin
