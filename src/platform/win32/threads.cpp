#include "platform/threads.h"

#include <windows.h>

#include <memory>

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

class Threads final : public ThreadPort {
 public:
  bool start_detached(std::function<void()> body) override;
};

namespace {

// A detached thread's body and the reference to the module holding this code that the thread
// keeps: the module cannot be unloaded under a thread still running in it.
struct Detached {
  std::function<void()> body;
  HMODULE module = nullptr;
};

DWORD WINAPI run_body(void* arg) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<Detached> detached(static_cast<Detached*>(arg));
    module = detached->module;
    try {
      detached->body();
    } catch (...) {
      // A thread's body never lets an exception end the process.
    }
  }
  // The last reference may unload the module: its code is not returned to.
  if (module) FreeLibraryAndExitThread(module, 0);
  return 0;
}

}  // namespace

bool Threads::start_detached(std::function<void()> body) {
  auto owned = std::make_unique<Detached>();
  owned->body = std::move(body);
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&run_body), &owned->module))
    owned->module = nullptr;
  HANDLE h = CreateThread(nullptr, 0, run_body, owned.get(), 0, nullptr);
  if (!h) {
    if (owned->module) FreeLibrary(owned->module);
    return false;
  }
  owned.release();
  CloseHandle(h);
  return true;
}

}  // namespace win32
}  // namespace vx

namespace vx::native {

ThreadPort& threads() {
  static win32::Threads port;
  return port;
}

}  // namespace vx::native
