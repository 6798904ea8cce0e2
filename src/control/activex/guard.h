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

// Hands a newly made object (its count at 1) to the caller as the interface asked for; the
// object goes again when it does not have that interface.
template <class T>
HRESULT hand_out_new(T* object, REFIID iid, void** out) {
  HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

}  // namespace vx::activex
