// Owners of COM references, OLE Automation values and COM task memory: every interface
// pointer, BSTR, VARIANT and task allocation held on the Win32 side is released by one of
// these, early returns included. Also the guard that keeps C++ exceptions inside a COM method,
// and the scope of one COM initialisation of the calling thread.
#pragma once

#include <windows.h>
// windows.h first: the OLE headers build on it.
#include <objbase.h>
#include <oleauto.h>

#include <cstddef>
#include <new>
#include <string_view>
#include <utility>

namespace vx::win32 {

// One counted reference to an interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p`.
  explicit ComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over a reference the caller already holds (a new object's first one).
  static ComPtr adopt(T* p) {
    ComPtr r;
    r.p_ = p;
    return r;
  }
  ComPtr(const ComPtr& o) : ComPtr(o.p_) {}
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: releases what is held and gives the slot.
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  // Hands the reference to the caller.
  T* detach() { return std::exchange(p_, nullptr); }

  // Asks the object for another interface; empty when it has none.
  template <class U>
  ComPtr<U> query(REFIID iid) const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(iid, out.put_void());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// A BSTR; null when allocation failed or nothing is held.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const wchar_t* s) : s_(s ? SysAllocString(s) : nullptr) {}
  // A copy of `s`, zeros included.
  explicit Bstr(std::wstring_view s)
      : s_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Bstr& operator=(Bstr&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(s_); }

  BSTR get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  BSTR* put() {
    SysFreeString(std::exchange(s_, nullptr));
    return &s_;
  }
  BSTR detach() { return std::exchange(s_, nullptr); }
  UINT length() const { return SysStringLen(s_); }
  std::wstring_view view() const { return std::wstring_view(s_ ? s_ : L"", length()); }

 private:
  BSTR s_ = nullptr;
};

// A VARIANT, cleared when it goes.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  // A string variant that takes over `text`; VT_EMPTY when `text` holds nothing.
  explicit Variant(Bstr text) : Variant() {
    if (!text) return;
    v_.vt = VT_BSTR;
    v_.bstrVal = text.detach();
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }

  VARIANT* get() { return &v_; }
  const VARIANT* get() const { return &v_; }
  VARIANT* operator->() { return &v_; }
  const VARIANT* operator->() const { return &v_; }
  // For out parameters: clears what is held and gives the slot.
  VARIANT* put() {
    VariantClear(&v_);
    return &v_;
  }
  // Moves the value out to `target`, which the caller owns.
  void release_to(VARIANT* target) {
    *target = v_;
    VariantInit(&v_);
  }

 private:
  VARIANT v_;
};

// Memory of CoTaskMemAlloc.
template <class T>
class CoTaskPtr {
 public:
  CoTaskPtr() = default;
  // Takes over memory the caller was handed.
  explicit CoTaskPtr(T* p) : p_(p) {}
  CoTaskPtr(CoTaskPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  CoTaskPtr& operator=(CoTaskPtr&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  CoTaskPtr(const CoTaskPtr&) = delete;
  CoTaskPtr& operator=(const CoTaskPtr&) = delete;
  ~CoTaskPtr() { CoTaskMemFree(p_); }

  // Allocates room for `count` objects of T; empty when memory is short.
  static CoTaskPtr allocate(std::size_t count) {
    CoTaskPtr r;
    r.p_ = static_cast<T*>(CoTaskMemAlloc(count * sizeof(T)));
    return r;
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {
    CoTaskMemFree(std::exchange(p_, nullptr));
    return &p_;
  }
  // Hands the memory to the caller, who frees it with CoTaskMemFree.
  T* detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// A zero-terminated copy of `s` in task memory, as COM methods hand out strings; empty when
// memory is short.
inline CoTaskPtr<wchar_t> task_string(std::wstring_view s) {
  auto copy = CoTaskPtr<wchar_t>::allocate(s.size() + 1);
  if (copy) {
    s.copy(copy.get(), s.size());
    copy.get()[s.size()] = L'\0';
  }
  return copy;
}

// One COM initialisation of the calling thread for the scope's length, undone only when it was
// done: S_OK and S_FALSE count, a failure (the thread is in another apartment) does not.
class ComInitialization {
 public:
  explicit ComInitialization(DWORD model = COINIT_APARTMENTTHREADED)
      : hr_(CoInitializeEx(nullptr, model)) {}
  ~ComInitialization() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComInitialization(const ComInitialization&) = delete;
  ComInitialization& operator=(const ComInitialization&) = delete;
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

// Keeps C++ exceptions inside the module: every COM method whose work can throw runs it
// through `guarded`, which answers with an HRESULT instead.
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

}  // namespace vx::win32
