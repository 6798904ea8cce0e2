// The loop of a whole write, shared by the files ports: the system may write fewer bytes than
// asked, so the rest is written again, but a write that reports success without writing a
// byte (a misbehaving network redirector or file system) would be asked again for ever.
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

enum class WriteAll {
  kWritten,     // every byte written
  kFailed,      // a write failed; the caller's write function kept its error
  kNoProgress,  // a write reported success with no byte written, or more bytes than asked
};

// Writes `bytes` in pieces of at most `block` bytes (block > 0) with `write_some(data, n)`,
// which writes up to n bytes and returns how many it wrote, or a negative value when it failed;
// its signed result must hold every count the system may report (a DWORD does not fit a
// 32-bit long).
template <typename WriteSome>
WriteAll write_all(std::string_view bytes, std::size_t block, WriteSome write_some) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const std::size_t n = left < block ? left : block;
    const auto wrote = write_some(bytes.data() + done, n);
    if (wrote < 0) return WriteAll::kFailed;
    if (wrote == 0 || static_cast<std::size_t>(wrote) > n) return WriteAll::kNoProgress;
    done += static_cast<std::size_t>(wrote);
  }
  return WriteAll::kWritten;
}

}  // namespace vx
