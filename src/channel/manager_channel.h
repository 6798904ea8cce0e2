// The synchronous shared-memory request channel to the server manager and to the client
// manager: one request record in a 1 MiB view, a request event set by the control and an
// answer event set by the manager.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// Layout of the request record at the start of the view (little-endian).
struct ManagerRequest {
  static constexpr std::size_t kViewSize = 0x100000;
  static constexpr std::size_t kCommandOffset = 0;  // signed 16-bit wCommand
  static constexpr std::size_t kResultOffset = 4;   // signed 32-bit nResult
  static constexpr std::size_t kParamOffset = 8;    // szParam
  static constexpr std::size_t kParamSize = 260;
  static constexpr std::size_t kTextOffset = 268;                    // szText
  static constexpr std::size_t kTextSize = kViewSize - kTextOffset;  // 1,048,308
};

// The names and wait of one variant of the channel.
struct ChannelVariant {
  const char* mapping;
  const char* request_event;
  const char* answer_event;
  std::uint32_t wait_ms;
};

extern const ChannelVariant kServerChannel;
extern const ChannelVariant kClientChannel;

// One request. szParam may be null (the field stays all zero); szText must not be null.
// A parameter or text longer than its field is cut on a GBK character boundary so that its
// terminating zero stays inside the field. Result: the manager's nResult when the exchange
// took place (also when the wait ran out), -1 for a null text, otherwise the system's last
// error code of the failing step.
long SendChannelRequest(const ChannelVariant& variant, short wCommand, const char* szParam,
                        const char* szText);

// Whether a request could be sent now, without sending one: the two events and the mapping open
// as a request opens them, and the mapping holds the whole record. 0, or the system's last
// error code of the failing step (the objects of a manager that is not running are missing).
long ProbeChannel(const ChannelVariant& variant);

long SendServerRequest(short wCommand, const char* szParam, const char* szText);
long SendClientRequest(short wCommand, const char* szParam, const char* szText);

}  // namespace vx
