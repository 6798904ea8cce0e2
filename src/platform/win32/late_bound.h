// Functions of system DLLs that only rare paths call, found at their first call instead of
// imported, so that loading the module (every page's start) does not load those DLLs: under
// Wine comctl32 alone takes about 17 ms to load and shell32 about 5 ms, more than the rest of
// the module's load.
#pragma once

#include <windows.h>
// windows.h first: the function types below come from the system headers.

#include <atomic>

namespace vx::win32 {

// A system function of type F (give it as decltype(&Function)), bound at the first get() that
// finds it. The DLL is loaded by its bare name, so the loader looks for it as it looks for an
// import of the module (side-by-side redirection, the known DLLs, then the search path), and is
// kept loaded for the rest of the process. A failed look-up is not kept: the next call tries
// again. Objects of this class are meant to be namespace-scope constants of the caller; their
// construction needs no code, so a call during start-up finds them ready.
template <typename F>
class LateBound {
 public:
  constexpr LateBound(const wchar_t* dll, const char* name) : dll_(dll), name_(name) {}
  LateBound(const LateBound&) = delete;
  LateBound& operator=(const LateBound&) = delete;

  // The function, or null while the DLL or the function cannot be had.
  F get() const {
    F function = function_.load(std::memory_order_acquire);
    if (function) return function;
    HMODULE module = LoadLibraryW(dll_);
    if (!module) return nullptr;
    function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name_)));
    if (!function) {
      FreeLibrary(module);
      return nullptr;
    }
    // Two threads may both get here; each keeps its own load, which the process never misses.
    function_.store(function, std::memory_order_release);
    return function;
  }

 private:
  const wchar_t* dll_;
  const char* name_;
  mutable std::atomic<F> function_{nullptr};
};

}  // namespace vx::win32
