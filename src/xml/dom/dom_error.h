// The DOM error: raised when a DOM call reports failure or a DOM object it needs is missing.
// It carries the DOM's result code (an HRESULT with MSXML; the same codes natively).
//
// The type is defined here and nowhere else, and it is raised only by code compiled into the
// module that catches it: the few library operations that let it reach their caller are inline,
// so it never unwinds across a module boundary.
#pragma once

#include <cstdint>
#include <exception>

namespace vx::dom {

namespace hr {
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFalse = 1;
constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002u);
constexpr std::int32_t kPointer = static_cast<std::int32_t>(0x80004003u);
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t kOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);
constexpr bool failed(std::int32_t code) { return code < 0; }
}  // namespace hr

class DomError : public std::exception {
 public:
  explicit DomError(std::int32_t code) noexcept : code_(code) {}
  std::int32_t code() const noexcept { return code_; }
  const char* what() const noexcept override { return "XML DOM error"; }

 private:
  std::int32_t code_;
};

// Raises the DOM error for a failed result code.
inline void check(std::int32_t code) {
  if (hr::failed(code)) throw DomError(code);
}

}  // namespace vx::dom
