// The module as COM uses it: class objects, lock and object counting, unloading.
#include <gtest/gtest.h>
#include <ocidl.h>

#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

// ocx_ is one object for the whole process, so a reference or lock left by one test is still
// counted when the next one starts.
class ModuleTest : public ::testing::Test {
 protected:
  // The handle is checked first: without the module can_unload_now answers E_FAIL, which would
  // read as a leaked reference.
  void SetUp() override {
    ASSERT_NE(ocx_.handle(), nullptr);
    ASSERT_EQ(ocx_.can_unload_now(), S_OK) << "a reference leaked from an earlier test";
  }
  // A failure here is recorded but does not stop the test, so callers assert on the returned
  // pointer before they use it.
  win32::ComPtr<IClassFactory> factory(REFCLSID clsid) {
    win32::ComPtr<IClassFactory> f;
    EXPECT_EQ(ocx_.get_class_object(clsid, IID_IClassFactory, f.put_void()), S_OK);
    return f;
  }
  const OcxModule& ocx_ = OcxModule::get();
};

TEST_F(ModuleTest, AHeldFactoryOrLockKeepsTheModule) {
  auto f = factory(kControlClsid);
  ASSERT_TRUE(f);
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
  // The lock has to be undone before the test ends, or SetUp of the next test finds the module
  // still in use.
  EXPECT_EQ(f->LockServer(TRUE), S_OK);
  IClassFactory* locked = f.get();  // the factory lives as long as the module
  f.reset();
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);  // the lock alone
  EXPECT_EQ(locked->LockServer(FALSE), S_OK);
  EXPECT_EQ(ocx_.can_unload_now(), S_OK);
}

TEST_F(ModuleTest, ALiveObjectKeepsTheModule) {
  for (const CLSID* clsid : {&kControlClsid, &kPropPageClsid}) {
    auto f = factory(*clsid);
    ASSERT_TRUE(f);
    win32::ComPtr<IUnknown> object;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
    // With the factory gone, the S_FALSE below can come only from the object.
    f.reset();
    EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
    win32::ComPtr<IUnknown> second;
    // QueryInterface adds a reference to the same object, so dropping the first pointer must not
    // end it. Only the second release may bring the module back to S_OK, which is also the start
    // the next class in the loop needs.
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, second.put_void()), S_OK);
    object.reset();
    EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);  // one reference left
    second.reset();
    EXPECT_EQ(ocx_.can_unload_now(), S_OK);
  }
}

TEST_F(ModuleTest, AnEnumeratorOutlivingItsControlKeepsTheModule) {
  // Its code is the module's: while a client holds one the module must stay loaded.
  auto points =
      query<IConnectionPointContainer>(ocx_.create_control().get(), IID_IConnectionPointContainer);
  // The pointer from create_control was a temporary and is already released, so points holds the
  // last reference to the control.
  ASSERT_TRUE(points);
  win32::ComPtr<IEnumConnectionPoints> all;
  ASSERT_EQ(points->EnumConnectionPoints(all.put()), S_OK);
  points.reset();  // the control goes
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
  // The clone has to keep the module loaded by itself, since the enumerator it came from is
  // released before the next check.
  win32::ComPtr<IEnumConnectionPoints> copy;
  ASSERT_EQ(all->Clone(copy.put()), S_OK);
  all.reset();
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
  copy.reset();
  EXPECT_EQ(ocx_.can_unload_now(), S_OK);
}

TEST_F(ModuleTest, FactoriesGiveTheirClassAndRefuseWhatTheyCannotDo) {
  // A pointer that is not null shows that the failing call really writes null to it.
  void* out = reinterpret_cast<void*>(1);
  // An interface identifier serves here as a class identifier the module does not know.
  EXPECT_EQ(ocx_.get_class_object(IID_IUnknown, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ocx_.get_class_object(kControlClsid, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(ocx_.get_class_object(kControlClsid, IID_IDispatch, &out), E_NOINTERFACE);

  auto f = factory(kControlClsid);
  ASSERT_TRUE(f);
  IUnknown* outer = f.get();  // any object as a would-be aggregator
  // A non-null outer object asks for aggregation, and the factory refuses that before any object
  // is made.
  EXPECT_EQ(f->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IPropertyPage, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  win32::ComPtr<IOleObject> control;
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IOleObject, control.put_void()), S_OK);
  // The factory is released while the control lives: an object made by it must not depend on it.
  f.reset();
  ASSERT_TRUE(control);
  control.reset();

  auto p = factory(kPropPageClsid);
  ASSERT_TRUE(p);
  win32::ComPtr<IPropertyPage> page;
  EXPECT_EQ(p->CreateInstance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
  p.reset();
  ASSERT_TRUE(page);
  page.reset();
  EXPECT_EQ(ocx_.can_unload_now(), S_OK);
}

}  // namespace
}  // namespace vx::test
