// Counted references to the objects of the DOM in use. Ref<T> holds one reference and gives it
// back when it goes; RefTraits<T>, declared by the DOM's type header, says how a reference of T
// is taken and given back.
#pragma once

#include <utility>

namespace vx::dom {

template <class T>
struct RefTraits;

template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  // Takes a new reference to p.
  explicit Ref(T* p) noexcept : p_(p) {
    if (p_) RefTraits<T>::add(p_);
  }
  // Takes over a reference the caller already holds.
  static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }
  Ref(const Ref& other) noexcept : Ref(other.p_) {}
  Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  Ref& operator=(Ref other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Ref() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    T* p = p_;
    p_ = nullptr;
    if (p) RefTraits<T>::release(p);
  }
  // Gives back the held reference and returns the slot for an out parameter that hands out
  // a new one.
  T** put() noexcept {
    reset();
    return &p_;
  }
  // Hands the held reference to the caller.
  T* detach() noexcept {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator!=(const Ref& a, const Ref& b) noexcept { return a.p_ != b.p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace vx::dom
