// An in-memory stand-in for the channel's named kernel objects with a scriptable manager:
// when the control sets a request event, the manager hook of that channel runs at once on the
// caller's thread and may write a result and set the answer event. Waits never block: a wait
// on an unset event advances the fake clock (if one is attached) by the timeout.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel.h"

namespace vx::test {

class FakeClock;

// One request as the manager saw it.
struct SeenRequest {
  short command = 0;
  std::string param;                // szParam up to its zero
  std::string text;                 // szText up to its zero
  std::vector<unsigned char> view;  // the whole view at the moment of the request
};

class FakeKernel final : public KernelPort {
 public:
  // What the manager does with a request: return the result to write and whether to answer.
  struct Answer {
    std::int32_t result = 0;
    bool answer = true;
  };
  using Manager = std::function<Answer(const SeenRequest&)>;

  explicit FakeKernel(FakeClock* clock = nullptr) : clock_(clock) {}

  // Creates the three objects of a channel, as a running manager does.
  void start_manager(const std::string& mapping, const std::string& request_event,
                     const std::string& answer_event, Manager manager,
                     std::size_t mapping_size = 0x100000);
  void stop_manager(const std::string& mapping);

  // Scripted failures: opening `name` fails with `error`; mapping or waiting fails.
  void fail_open(const std::string& name, long error);
  void fail_map_view(long error) { map_error_ = error; }
  void fail_wait(long error) { wait_error_ = error; }

  std::vector<SeenRequest> requests() const;
  std::vector<std::uint32_t> waits() const;  // the timeouts of the waits that ran out
  int open_handles() const;
  int mapped_views() const;
  // The bytes of a mapping as they are now (after the control's request).
  std::vector<unsigned char> mapping_bytes(const std::string& mapping) const;
  // Writes a byte into a mapping, as another process with a view of it may.
  void poke_mapping(const std::string& mapping, std::size_t offset, unsigned char byte);

  KernelHandle open_event(const char* name) override;
  KernelHandle open_mapping(const char* name) override;
  void* map_view(KernelHandle mapping, std::size_t size) override;
  void unmap_view(void* view) override;
  bool set_event(KernelHandle event) override;
  bool reset_event(KernelHandle event) override;
  WaitResult wait(KernelHandle object, std::uint32_t milliseconds) override;
  void close(KernelHandle object) override;
  long last_error() override;

 private:
  struct Object {
    bool is_event = false;
    bool signaled = false;
    std::vector<unsigned char> memory;  // mappings
    std::string channel;                // the mapping name of the channel it belongs to
  };
  struct Channel {
    std::string request_event, answer_event;
    Manager manager;
  };

  KernelHandle open(const char* name, bool event);
  void set_error(long e);

  mutable std::mutex mutex_;
  FakeClock* clock_;
  std::map<std::string, std::shared_ptr<Object>> objects_;  // by name
  std::map<std::string, Channel> channels_;                 // by mapping name
  std::map<KernelHandle, std::shared_ptr<Object>> handles_;
  std::map<void*, std::shared_ptr<Object>> views_;
  std::map<std::string, long> open_failures_;
  KernelHandle next_handle_ = 0x100;
  long map_error_ = 0;
  long wait_error_ = 0;
  std::vector<SeenRequest> requests_;
  std::vector<std::uint32_t> waits_;
};

}  // namespace vx::test
