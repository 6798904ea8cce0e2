#include "control/method_table.h"

#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

#include "control/VantoraOcxCtrl.h"
#include "platform/ascii.h"

namespace vx {
namespace {

using A = ArgType;
using R = ResultType;
using C = CVantoraOcxCtrl;

// What a body's parameter or answer is in the table's terms.
template <typename T>
constexpr ArgType ArgTypeOf() {
  static_assert(
      std::is_same_v<T, const char*> || std::is_same_v<T, long> || std::is_same_v<T, bool>,
      "a script method takes narrow strings, longs and bools");
  if constexpr (std::is_same_v<T, const char*>) return A::kString;
  if constexpr (std::is_same_v<T, long>) return A::kLong;
  return A::kBool;
}

template <typename T>
constexpr ResultType ResultTypeOf() {
  if constexpr (std::is_void_v<T>) return R::kNone;
  if constexpr (std::is_same_v<T, long>) return R::kLong;
  if constexpr (std::is_same_v<T, bool>) return R::kBool;
  static_assert(std::is_void_v<T> || std::is_same_v<T, long> || std::is_same_v<T, bool> ||
                    std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>,
                "a script method gives nothing, a long, a bool or a narrow string");
  return R::kString;
}

template <typename T>
T ArgOf(const MethodArg& a) {
  if constexpr (std::is_same_v<T, const char*>) {
    return a.text.c_str();
  } else if constexpr (std::is_same_v<T, long>) {
    return a.number;
  } else {
    return a.flag;
  }
}

MethodResult ResultOf(long n) {
  MethodResult r;
  r.number = n;
  return r;
}
MethodResult ResultOf(bool b) {
  MethodResult r;
  r.flag = b;
  return r;
}
MethodResult ResultOf(std::string s) {
  MethodResult r;
  r.text = std::move(s);
  return r;
}
// Role selection answers the null string when it has no path to give.
MethodResult ResultOf(std::optional<std::string> s) {
  MethodResult r;
  r.null_text = !s;
  if (s) r.text = std::move(*s);
  return r;
}

template <typename F>
struct Member;
template <typename Ret, typename... Params>
struct Member<Ret (C::*)(Params...)> {
  template <std::size_t... I>
  static MethodResult Invoke(Ret (C::*f)(Params...), C& c, const MethodArg* a,
                             std::index_sequence<I...>) {
    if constexpr (std::is_void_v<Ret>) {
      (c.*f)(ArgOf<Params>(a[I])...);
      return MethodResult{};
    } else {
      return ResultOf((c.*f)(ArgOf<Params>(a[I])...));
    }
  }
  template <ResultType result, ArgType... args>
  static constexpr bool Matches() {
    return ResultTypeOf<Ret>() == result && sizeof...(Params) == sizeof...(args) &&
           ((ArgTypeOf<Params>() == args) && ...);
  }
  static constexpr std::size_t kArity = sizeof...(Params);
};

// The body of a row: the member function called with the converted arguments, its answer made
// a result. A row whose types are not the member function's does not compile.
template <auto F, ResultType result, ArgType... args>
MethodResult Call(C& c, const MethodArg* a) {
  using M = Member<decltype(F)>;
  static_assert(M::template Matches<result, args...>(),
                "the script interface's row and the body's declaration differ");
  static_assert(M::kArity <= kMaxMethodArgs);
  return M::Invoke(F, c, a, std::make_index_sequence<M::kArity>{});
}

// clang-format off
const MethodEntry kTable[] = {
#include "control/script_methods.inc"
};
// clang-format on

}  // namespace

MethodList MethodTable() { return {kTable, std::size(kTable)}; }

// Identifiers 1 to 14 equal their row indexes, but AboutBox sits at index 0 under its own
// constant, so the rows are searched instead of indexed. The pointer refers into the static table
// and is not the caller's to free; an unknown identifier gives null.
const MethodEntry* FindMethodById(long id) {
  for (const MethodEntry& m : kTable) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

// No two names in the table are equal even when case is ignored, so row order does not affect the
// answer. A new row has to keep that, because the first match wins.
const MethodEntry* FindMethodByName(std::string_view name) {
  for (const MethodEntry& m : kTable) {
    if (ascii_iequal(m.name, name)) return &m;
  }
  return nullptr;
}

// The answer is the index at which the body reads that argument. For KVCIO_ListItemClick, "lType"
// gives 1 and "lpName" gives -1, as that row calls its first parameter "lpGameName". The loop
// stops at arg_count because name slots past it are not filled by the row.
int FindArgumentByName(const MethodEntry& method, std::string_view name) {
  for (int i = 0; i < method.arg_count; ++i) {
    if (ascii_iequal(method.arg_names[i], name)) return i;
  }
  return -1;
}

}  // namespace vx
