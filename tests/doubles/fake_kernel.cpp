/*
 * Plays named events and mappings, with a manager that answers inside set_event. start_manager
 * puts a mapping and two events under their names; open turns a name into a handle, and handles
 * and views share ownership of the object. The caller writes its request into the mapped view and
 * sets the request event, which copies the view, runs the manager and stores its result. The
 * caller then waits on the answer event. Failures leave an error code that last_error returns.
 */
#include "doubles/fake_kernel.h"

#include <cstring>

#include "doubles/fake_clock.h"
#include "platform/bytes.h"
#include "platform/errors.h"

namespace vx::test {
namespace {
// One value per thread, as with the Win32 last error, so a failure on one thread does not disturb
// another. Successful calls do not clear it.
thread_local long t_last_error = 0;

std::string field(const std::vector<unsigned char>& v, std::size_t offset, std::size_t size) {
  std::string s;
  // Stops at the first zero byte, at the field's size or at the end of the view, so text without a
  // terminator is cut at the field's end.
  for (std::size_t i = offset; i < offset + size && i < v.size() && v[i]; ++i)
    s.push_back(static_cast<char>(v[i]));
  return s;
}
}  // namespace

void FakeKernel::set_error(long e) { t_last_error = e; }

long FakeKernel::last_error() { return t_last_error; }

void FakeKernel::start_manager(const std::string& mapping, const std::string& request_event,
                               const std::string& answer_event, Manager manager,
                               std::size_t mapping_size) {
  std::lock_guard<std::mutex> lock(mutex_);
  // New objects each time: handles opened before a restart under the same names keep the old ones
  // and do not reach the new manager.
  auto m = std::make_shared<Object>();
  m->memory.assign(mapping_size, 0);
  m->channel = mapping;
  auto rq = std::make_shared<Object>();
  rq->is_event = true;
  rq->channel = mapping;
  auto an = std::make_shared<Object>();
  an->is_event = true;
  an->channel = mapping;
  objects_[mapping] = m;
  objects_[request_event] = rq;
  objects_[answer_event] = an;
  channels_[mapping] = Channel{request_event, answer_event, std::move(manager)};
}

void FakeKernel::stop_manager(const std::string& mapping) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = channels_.find(mapping);
  if (it == channels_.end()) return;
  // Only the names go. Handles and views still held keep their objects alive, but setting the old
  // request event no longer finds a channel and just leaves it signaled.
  objects_.erase(it->second.request_event);
  objects_.erase(it->second.answer_event);
  objects_.erase(mapping);
  channels_.erase(it);
}

void FakeKernel::fail_open(const std::string& name, long error) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_failures_[name] = error;
}

std::vector<SeenRequest> FakeKernel::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::uint32_t> FakeKernel::waits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waits_;
}

int FakeKernel::open_handles() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(handles_.size());
}

int FakeKernel::mapped_views() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(views_.size());
}

std::vector<unsigned char> FakeKernel::mapping_bytes(const std::string& mapping) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = objects_.find(mapping);
  return it == objects_.end() ? std::vector<unsigned char>{} : it->second->memory;
}

void FakeKernel::poke_mapping(const std::string& mapping, std::size_t offset, unsigned char byte) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = objects_.find(mapping);
  if (it != objects_.end() && offset < it->second->memory.size()) it->second->memory[offset] = byte;
}

KernelHandle FakeKernel::open(const char* name, bool event) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up first, so a scripted failure applies even when the object exists.
  auto failure = open_failures_.find(name);
  if (failure != open_failures_.end()) {
    set_error(failure->second);
    return 0;
  }
  auto it = objects_.find(name);
  if (it == objects_.end()) {
    set_error(err::kFileNotFound);
    return 0;
  }
  if (it->second->is_event != event) {
    set_error(err::kInvalidHandle);
    return 0;
  }
  KernelHandle h = next_handle_++;
  handles_[h] = it->second;
  return h;
}

KernelHandle FakeKernel::open_event(const char* name) { return open(name, true); }

KernelHandle FakeKernel::open_mapping(const char* name) { return open(name, false); }

void* FakeKernel::map_view(KernelHandle mapping, std::size_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (map_error_) {
    set_error(map_error_);
    return nullptr;
  }
  auto it = handles_.find(mapping);
  if (it == handles_.end() || it->second->is_event) {
    set_error(err::kInvalidHandle);
    return nullptr;
  }
  if (it->second->memory.size() < size) {
    set_error(err::kAccessDenied);
    return nullptr;
  }
  // The view is the mapping's own buffer, so what the caller writes is what set_event reads. The
  // memory must not be resized while a view is out, as that could move it. The entry in views_
  // keeps the buffer alive after the mapping's handle is closed.
  void* view = it->second->memory.data();
  views_[view] = it->second;
  return view;
}

void FakeKernel::unmap_view(void* view) {
  std::lock_guard<std::mutex> lock(mutex_);
  views_.erase(view);
}

bool FakeKernel::set_event(KernelHandle event) {
  Manager manager;
  SeenRequest seen;
  std::shared_ptr<Object> answer, mapping;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(event);
    if (it == handles_.end() || !it->second->is_event) {
      set_error(err::kInvalidHandle);
      return false;
    }
    it->second->signaled = true;
    auto ch = channels_.find(it->second->channel);
    // Comparing the objects tells the request event from the answer event, which carries the same
    // channel name. Any other event just stays signaled.
    if (ch == channels_.end() || objects_[ch->second.request_event] != it->second) return true;
    // The request event of a channel: the manager takes the request.
    it->second->signaled = false;
    manager = ch->second.manager;
    answer = objects_[ch->second.answer_event];
    mapping = objects_[it->second->channel];
    const std::vector<unsigned char>& v = mapping->memory;
    seen.command = static_cast<short>(load_le16(v.data()));
    seen.param = field(v, 8, 260);
    // The param field takes bytes 8 to 267, so the text starts at 8 + 260 = 268 and runs to the
    // end: 1048308 bytes in a mapping of the default size.
    seen.text = field(v, 268, v.size() - 268);
    seen.view = v;
    requests_.push_back(seen);
  }
  // Without a manager the request is recorded but never answered, so a wait on the answer event
  // runs out.
  if (!manager) return true;
  // Runs with the mutex released, so that the manager can call back into this kernel, for example
  // to read mapping_bytes; the mutex is not recursive and would deadlock.
  Answer a = manager(seen);
  if (a.answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The result goes in at offset 4, little-endian, before the event is set, so a caller that
    // sees the signal also finds the result.
    store_le32(mapping->memory.data() + 4, static_cast<std::uint32_t>(a.result));
    answer->signaled = true;
  }
  return true;
}

bool FakeKernel::reset_event(KernelHandle event) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = handles_.find(event);
  if (it == handles_.end()) {
    set_error(err::kInvalidHandle);
    return false;
  }
  it->second->signaled = false;
  return true;
}

WaitResult FakeKernel::wait(KernelHandle object, std::uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wait_error_) {
    set_error(wait_error_);
    return WaitResult::kFailed;
  }
  auto it = handles_.find(object);
  if (it == handles_.end()) {
    set_error(err::kInvalidHandle);
    return WaitResult::kFailed;
  }
  // The signal stays set after a wait, as with a manual-reset event: without a reset_event before
  // the next request, the next wait would succeed on the old answer.
  if (it->second->signaled) return WaitResult::kSignaled;
  waits_.push_back(milliseconds);
  // Moves the fake time by the whole timeout, so a caller's own deadline loop ends without real
  // waiting.
  if (clock_) clock_->advance(milliseconds);
  return WaitResult::kTimedOut;
}

void FakeKernel::close(KernelHandle object) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Drops only this handle; the object lives on while a name, view or other handle refers to it.
  // An unknown handle is ignored.
  handles_.erase(object);
}

}  // namespace vx::test
