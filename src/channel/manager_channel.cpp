#include "channel/manager_channel.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/bytes.h"
#include "platform/errors.h"
#include "platform/gbk.h"
#include "platform/kernel.h"
#include "platform/platform.h"

namespace vx {

const ChannelVariant kServerChannel = {"Global\\__RIZURI_COMM_MEMMAP__",
                                       "Global\\__RIZURI_COMM_EVENT__",
                                       "Global\\__RIZURI_MANAGER_EVENT__", 600};
const ChannelVariant kClientChannel = {"Global\\__RUVIVO_COMM_MEMMAP__",
                                       "Global\\__RUVIVO_COMM_EVENT__",
                                       "Global\\__RUVIVO_MANAGER_EVENT__", 1000};

namespace {

// Copies a string into a zeroed field, cut so that its terminating zero stays inside.
void copy_field(unsigned char* field, std::size_t field_size, const char* s) {
  std::string_view v(s);
  std::size_t n = gbk::fit_length(v, field_size - 1);
  std::memcpy(field, v.data(), n);
}

// Makes every byte of the view zero, writing only the blocks that are not zero already. The
// manager reads the same all-zero record either way; reading a block costs far less than
// writing it, since the view is mapped afresh for each request and every block written must
// be brought in for writing (under Wine: about 0.3 ms to read the 1 MiB, 0.7 ms to write it),
// and the last request's text fills only the first blocks.
void clear_view(unsigned char* bytes, std::size_t size) {
  constexpr std::size_t kBlock = 4096;
  for (std::size_t at = 0; at < size; at += kBlock) {
    unsigned char* block = bytes + at;
    const std::size_t n = size - at < kBlock ? size - at : kBlock;
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + sizeof any <= n; i += sizeof any) {
      std::uint64_t word;
      std::memcpy(&word, block + i, sizeof word);
      any |= word;
    }
    for (; i < n; ++i) any |= block[i];
    if (any) std::memset(block, 0, n);
  }
}

// The channel's two events opened and its record mapped, each closed when it goes; the error
// of the first that fails, or 0. The record is mapped at exactly its size: a mapping smaller
// than the record fails here instead of being written past its end.
class OpenedChannel {
 public:
  explicit OpenedChannel(const ChannelVariant& v)
      : kernel_(*platform().kernel),
        request_(kernel_.open_event(v.request_event)),
        answer_(request_ ? kernel_.open_event(v.answer_event) : 0),
        mapping_(answer_ ? kernel_.open_mapping(v.mapping) : 0),
        view_(mapping_ ? kernel_.map_view(mapping_.get(), ManagerRequest::kViewSize) : nullptr),
        error_(view_ ? 0 : failure(kernel_.last_error())) {}

  long error() const { return error_; }

  // A failed open or map is never 0, even where the system left no error code behind.
  static long failure(long code) { return code ? code : err::kInvalidHandle; }
  KernelHandle request() const { return request_.get(); }
  KernelHandle answer() const { return answer_.get(); }
  unsigned char* bytes() const { return view_.bytes(); }

 private:
  KernelPort& kernel_;
  KernelObject request_;
  KernelObject answer_;
  KernelObject mapping_;
  MappedView view_;
  long error_;
};

}  // namespace

long SendChannelRequest(const ChannelVariant& variant, short wCommand, const char* szParam,
                        const char* szText) {
  if (!szText) return -1;
  OpenedChannel channel(variant);
  if (channel.error()) return channel.error();
  KernelPort& kernel = *platform().kernel;

  unsigned char* bytes = channel.bytes();
  clear_view(bytes, ManagerRequest::kViewSize);
  store_le16(bytes + ManagerRequest::kCommandOffset, static_cast<std::uint16_t>(wCommand));
  if (szParam)
    copy_field(bytes + ManagerRequest::kParamOffset, ManagerRequest::kParamSize, szParam);
  copy_field(bytes + ManagerRequest::kTextOffset, ManagerRequest::kTextSize, szText);

  kernel.set_event(channel.request());
  if (kernel.wait(channel.answer(), variant.wait_ms) == WaitResult::kFailed)
    return kernel.last_error();
  kernel.reset_event(channel.answer());

  std::uint32_t u = load_le32(bytes + ManagerRequest::kResultOffset);
  return static_cast<long>(static_cast<std::int32_t>(u));
}

long ProbeChannel(const ChannelVariant& variant) { return OpenedChannel(variant).error(); }

long SendServerRequest(short wCommand, const char* szParam, const char* szText) {
  return SendChannelRequest(kServerChannel, wCommand, szParam, szText);
}

long SendClientRequest(short wCommand, const char* szParam, const char* szText) {
  return SendChannelRequest(kClientChannel, wCommand, szParam, szText);
}

}  // namespace vx
