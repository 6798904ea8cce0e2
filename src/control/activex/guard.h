// Keeps C++ exceptions inside the module: every COM method whose work can throw runs it
// through `guarded`, which answers with an HRESULT instead.
#pragma once

#include <windows.h>

#include <new>

namespace vx::activex {

template <class F>
HRESULT guarded(F&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace vx::activex
