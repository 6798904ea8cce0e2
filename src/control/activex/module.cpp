#include "control/activex/module.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "control/activex/class_factory.h"
#include "control/activex/control_window.h"
#include "control/activex/type_library.h"
#include "control/companions.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {
namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

// Start and stop take this lock; the counts that decide a stop are only raised under it by a
// class object request, and every object is made through a class object that is held.
std::mutex& start_mutex() {
  static std::mutex m;
  return m;
}
bool g_started = false;

void start_locked() {
  if (g_started) return;
  StartModule();
  g_started = true;
}

void stop_locked(ModuleStop how) {
  if (!g_started) return;
  g_started = false;
  StopModule(how);
  if (how == ModuleStop::kCanUnload) {
    // COM and window classes may be released only outside the loader lock.
    release_type_library();
    unregister_control_window_class();
  }
}

}  // namespace

HINSTANCE module_instance() {
  HMODULE h = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&module_instance), &h);
  return h;
}

std::wstring module_path() {
  wchar_t path[MAX_PATH * 2] = {};
  DWORD n = GetModuleFileNameW(module_instance(), path, static_cast<DWORD>(std::size(path)));
  return std::wstring(path, n < std::size(path) ? n : 0);
}

std::wstring module_string(UINT id) {
  // With no buffer size, LoadStringW gives a pointer to the resource's text, which is not
  // zero-terminated, and its length.
  const wchar_t* text = nullptr;
  int n = LoadStringW(module_instance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? std::wstring(text, n) : std::wstring();
}

void add_object() { ++g_objects; }
void release_object() { --g_objects; }
long object_count() { return g_objects.load(); }

void lock_module() { ++g_locks; }
void unlock_module() { --g_locks; }
long lock_count() { return g_locks.load(); }

HRESULT can_unload_now() {
  // A stop that fails keeps the module loaded: any answer but S_OK does.
  return win32::guarded([]() -> HRESULT {
    std::lock_guard<std::mutex> hold(start_mutex());
    if (g_objects.load() != 0 || g_locks.load() != 0) return S_FALSE;
    stop_locked(ModuleStop::kCanUnload);
    return S_OK;
  });
}

HRESULT get_class_object(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return win32::guarded([&]() -> HRESULT {
    IClassFactory* factory = find_class_factory(clsid);
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    // The reference is taken under the start lock, so no stop can come between the two.
    std::lock_guard<std::mutex> hold(start_mutex());
    start_locked();
    return factory->QueryInterface(iid, out);
  });
}

void detach_module(bool process_ending) {
  // Nothing may leave DllMain by an exception.
  win32::guarded([process_ending]() -> HRESULT {
    std::unique_lock<std::mutex> hold(start_mutex(), std::defer_lock);
    if (process_ending) {
      // The other threads are gone and one of them may have held the lock: never wait here.
      if (!hold.try_lock()) return S_OK;
    } else {
      hold.lock();
    }
    stop_locked(ModuleStop::kDetach);
    return S_OK;
  });
}

}  // namespace vx::activex
