// The script method table of the control: the script methods with their dispatch identifiers,
// parameter and result types, and the call of each body. Its rows are made by the build from
// src/control/script_interface.txt, as the type library's methods are. The ActiveX layer turns
// script calls into calls through this table; native tests call it directly.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vx {

class CVantoraOcxCtrl;

constexpr long kDispidAboutBox = -552;  // the standard about-box identifier

enum class ArgType { kString, kLong, kBool };
enum class ResultType { kNone, kLong, kBool, kString };

// One argument, already converted: a narrow GBK string, a long or a bool.
struct MethodArg {
  std::string text;
  long number = 0;
  bool flag = false;
};

// What a body gave back. A string result with `null_text` set is the null string (a body that
// has no string to give); otherwise `text` is the result, empty or not.
struct MethodResult {
  long number = 0;
  bool flag = false;
  std::string text;
  bool null_text = false;
};

using MethodBody = MethodResult (*)(CVantoraOcxCtrl& ctrl, const MethodArg* args);

constexpr int kMaxMethodArgs = 2;

struct MethodEntry {
  long id;
  const char* name;
  ResultType result;
  int arg_count;
  std::array<ArgType, kMaxMethodArgs> args;
  std::array<const char*, kMaxMethodArgs> arg_names;
  MethodBody body;
};

// The rows of the table, in the order of the dispatch interface.
struct MethodList {
  const MethodEntry* first;
  std::size_t count;
  const MethodEntry* begin() const { return first; }
  const MethodEntry* end() const { return first + count; }
  std::size_t size() const { return count; }
};

MethodList MethodTable();

// Null when no method has this identifier.
const MethodEntry* FindMethodById(long id);
// Method names are matched without regard to the case of ASCII letters; null when unknown.
const MethodEntry* FindMethodByName(std::string_view name);
// The position of a parameter of `method` by its name (any case), -1 when it has none so named.
int FindArgumentByName(const MethodEntry& method, std::string_view name);

}  // namespace vx
