#include "channel/manager_channel.h"

#include <cstring>
#include <string_view>

#include "platform/bytes.h"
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

}  // namespace

long SendChannelRequest(const ChannelVariant& variant, short wCommand, const char* szParam,
                        const char* szText) {
  if (!szText) return -1;
  KernelPort& kernel = *platform().kernel;

  KernelObject request(kernel.open_event(variant.request_event));
  if (!request) return kernel.last_error();
  KernelObject answer(kernel.open_event(variant.answer_event));
  if (!answer) return kernel.last_error();
  KernelObject mapping(kernel.open_mapping(variant.mapping));
  if (!mapping) return kernel.last_error();
  // Exactly the record's size: a mapping smaller than the record fails here instead of
  // being written past its end.
  MappedView view(kernel.map_view(mapping.get(), ManagerRequest::kViewSize));
  if (!view) return kernel.last_error();

  unsigned char* bytes = view.bytes();
  std::memset(bytes, 0, ManagerRequest::kViewSize);
  store_le16(bytes + ManagerRequest::kCommandOffset, static_cast<std::uint16_t>(wCommand));
  if (szParam)
    copy_field(bytes + ManagerRequest::kParamOffset, ManagerRequest::kParamSize, szParam);
  copy_field(bytes + ManagerRequest::kTextOffset, ManagerRequest::kTextSize, szText);

  kernel.set_event(request.get());
  if (kernel.wait(answer.get(), variant.wait_ms) == WaitResult::kFailed) return kernel.last_error();
  kernel.reset_event(answer.get());

  std::uint32_t u = load_le32(bytes + ManagerRequest::kResultOffset);
  return static_cast<long>(static_cast<std::int32_t>(u));
}

long ProbeChannel(const ChannelVariant& variant) {
  KernelPort& kernel = *platform().kernel;
  KernelObject request(kernel.open_event(variant.request_event));
  if (!request) return kernel.last_error();
  KernelObject answer(kernel.open_event(variant.answer_event));
  if (!answer) return kernel.last_error();
  KernelObject mapping(kernel.open_mapping(variant.mapping));
  if (!mapping) return kernel.last_error();
  MappedView view(kernel.map_view(mapping.get(), ManagerRequest::kViewSize));
  if (!view) return kernel.last_error();
  return 0;
}

long SendServerRequest(short wCommand, const char* szParam, const char* szText) {
  return SendChannelRequest(kServerChannel, wCommand, szParam, szText);
}

long SendClientRequest(short wCommand, const char* szParam, const char* szText) {
  return SendChannelRequest(kClientChannel, wCommand, szParam, szText);
}

}  // namespace vx
