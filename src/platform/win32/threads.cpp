#include "platform/threads.h"

#include <windows.h>

#include <memory>

#include "platform/win32/ports.h"

namespace vx {

struct CriticalSection::Impl {
  CRITICAL_SECTION cs;
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {
  InitializeCriticalSection(&impl_->cs);
}
CriticalSection::~CriticalSection() { DeleteCriticalSection(&impl_->cs); }
void CriticalSection::enter() { EnterCriticalSection(&impl_->cs); }
void CriticalSection::leave() { LeaveCriticalSection(&impl_->cs); }

namespace win32 {
namespace {

DWORD WINAPI run_body(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  try {
    (*body)();
  } catch (...) {
    // A thread's body never lets an exception end the process.
  }
  return 0;
}

}  // namespace

bool Threads::start_detached(std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  HANDLE h = CreateThread(nullptr, 0, run_body, owned.get(), 0, nullptr);
  if (!h) return false;
  owned.release();
  CloseHandle(h);
  return true;
}

}  // namespace win32
}  // namespace vx
