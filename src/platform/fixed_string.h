// A zero-terminated narrow string in a buffer of fixed size. Writing goes through the bounded
// copy only: a longer text is cut on a GBK character boundary and the last byte stays zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/gbk.h"

namespace vx {

template <std::size_t N>
class FixedString {
  static_assert(N > 0);

 public:
  FixedString() { clear(); }
  explicit FixedString(std::string_view s) { assign(s); }

  static constexpr std::size_t capacity() { return N; }  // bytes, the zero included

  // Sets all N bytes to zero.
  void clear() { buf_.fill(0); }

  // Clears the buffer and copies the text; returns false when it had to be cut.
  bool assign(std::string_view s) {
    clear();
    std::size_t n = gbk::fit_length(s, N - 1);
    std::memcpy(buf_.data(), s.data(), n);
    return n == s.size();
  }
  bool assign(const char* s) { return assign(std::string_view(s ? s : "")); }

  const char* c_str() const { return buf_.data(); }
  std::string_view view() const { return std::string_view(buf_.data(), size()); }
  std::size_t size() const {
    const void* z = std::memchr(buf_.data(), 0, N);
    return z ? static_cast<std::size_t>(static_cast<const char*>(z) - buf_.data()) : N;
  }
  bool empty() const { return buf_[0] == 0; }
  const std::array<char, N>& bytes() const { return buf_; }

  // For APIs that fill a caller's buffer of N bytes; they must keep a terminating zero.
  char* data() { return buf_.data(); }

 private:
  std::array<char, N> buf_;
};

}  // namespace vx
