// The reference count of a hand-written COM object: ComObject<Derived, Interfaces...> derives
// from the interfaces and gives all of them one AddRef and one Release. The object is made
// with new, holding one reference for its maker, and deletes itself when the last reference
// goes. Derived supplies QueryInterface and lets its base reach its destructor
// (`friend ComObject;`).
#pragma once

#include <windows.h>
// windows.h first: the OLE headers build on it.
#include <unknwn.h>

#include <atomic>
#include <utility>

#include "platform/win32/com/com_owners.h"

namespace vx::win32 {

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      // The destruction may call out (a container, a sink) and be called back: references
      // taken and dropped meanwhile must not reach zero a second time.
      refs_ = 1;
      delete static_cast<Derived*>(this);
    }
    return left;
  }

  // The references held now, for checks of who holds the object.
  ULONG references() const { return refs_.load(); }

 protected:
  ComObject() = default;
  ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// A new object of a hand-written class, its maker's reference held by the result.
template <class T, class... Args>
ComPtr<T> make_com_object(Args&&... args) {
  return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

}  // namespace vx::win32
