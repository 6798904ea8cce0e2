// The reference count of hand-written COM objects.
#include "platform/win32/com/com_object.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace vx {
namespace {

// An object that is called back while it is destroyed, as a control is by the container it
// lets go of: the callback takes a reference and drops it again.
class CalledBackWhileDestroyed final : public win32::ComObject<CalledBackWhileDestroyed, IUnknown> {
 public:
  explicit CalledBackWhileDestroyed(int* destroyed) : destroyed_(destroyed) {}
  ~CalledBackWhileDestroyed() {
    ++*destroyed_;
    AddRef();
    Release();
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualIID(iid, IID_IUnknown)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }

 private:
  int* destroyed_;
};

TEST(ComObject, TheLastReferenceDeletesTheObjectOnceEvenWhenItIsCalledBack) {
  int destroyed = 0;
  auto object = win32::make_com_object<CalledBackWhileDestroyed>(&destroyed);
  EXPECT_EQ(object->references(), 1u);  // the maker's
  win32::ComPtr<IUnknown> other;
  ASSERT_EQ(object->QueryInterface(IID_IUnknown, other.put_void()), S_OK);
  EXPECT_EQ(object->AddRef(), 3u);
  EXPECT_EQ(object->Release(), 2u);
  object.reset();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(other->Release(), 0u);
  other.detach();  // that was its last reference
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace vx
