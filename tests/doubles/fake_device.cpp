/*
 * Plays a boot device whose state decides how open and control answer, while each call is counted
 * or recorded under one mutex. A test sets the state, lets the caller open, control and close,
 * then reads the counts.
 */
#include "doubles/fake_device.h"

namespace vx::test {
namespace {
constexpr DeviceHandle kHandle = 0x3000;
}

void FakeDevice::answer(unsigned char byte, std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::kAnswering;
  answer_ = byte;
  path_ = std::move(path);
}

void FakeDevice::fail_requests(std::string path) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::kFailing;
  path_ = std::move(path);
}

void FakeDevice::remove() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::kAbsent;
}

int FakeDevice::opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int FakeDevice::closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

int FakeDevice::open_handles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return open_handles_;
}

std::vector<FakeDevice::Request> FakeDevice::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

DeviceHandle FakeDevice::open(const char* path) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++opens_;
  // The path must match the scripted one exactly, including case.
  if (state_ == State::kAbsent || !path || path_ != path) return 0;
  ++open_handles_;
  return kHandle;
}

bool FakeDevice::control(DeviceHandle device, std::uint32_t code, void* out, std::uint32_t out_size,
                         std::uint32_t* returned) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (returned) *returned = 0;
  // Every open gives the same handle value, so the count tells whether it is still open: after two
  // opens and one close it still works.
  if (device != kHandle || open_handles_ == 0) return false;
  Request r{path_, code, out_size, 0};
  // Read before the answer overwrites the byte. The request is recorded before the failure test,
  // so failing requests are seen too.
  if (out && out_size) r.out_before = *static_cast<unsigned char*>(out);
  requests_.push_back(r);
  if (state_ == State::kFailing || !out || out_size < 1) return false;
  *static_cast<unsigned char*>(out) = answer_;
  if (returned) *returned = 1;
  return true;
}

void FakeDevice::close(DeviceHandle device) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++closes_;
  // Keeps the count from going below 0 on a surplus close, which closes() still counts.
  if (device == kHandle && open_handles_ > 0) --open_handles_;
}

}  // namespace vx::test
