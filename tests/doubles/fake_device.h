// A scriptable boot device: absent, present with a failing request, or present and answering
// one byte. Opens, requests and closes are counted so a test can see whether the device was
// asked at all and that it was closed.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"

namespace vx::test {

class FakeDevice final : public BootDevicePort {
 public:
  struct Request {
    std::string path;  // the device the handle was opened on
    std::uint32_t code = 0;
    std::uint32_t out_size = 0;
    unsigned char out_before = 0;  // the first output byte as the caller set it
  };

  // The device exists under `path` (the boot device's name unless told) and answers `byte`.
  void answer(unsigned char byte, std::string path = "\\\\.\\KQBZRCtl");
  // The device exists but its control request fails.
  void fail_requests(std::string path = "\\\\.\\KQBZRCtl");
  // The device does not exist (the default).
  void remove();

  int opens() const;  // every open attempted, successful or not
  int closes() const;
  int open_handles() const;
  std::vector<Request> requests() const;

  DeviceHandle open(const char* path) override;
  bool control(DeviceHandle device, std::uint32_t code, void* out, std::uint32_t out_size,
               std::uint32_t* returned) override;
  void close(DeviceHandle device) override;

 private:
  enum class State { kAbsent, kFailing, kAnswering };

  mutable std::mutex mutex_;
  State state_ = State::kAbsent;
  std::string path_;
  unsigned char answer_ = 0;
  int opens_ = 0;
  int closes_ = 0;
  int open_handles_ = 0;
  std::vector<Request> requests_;
};

}  // namespace vx::test
