// The module as COM uses it: class objects, lock and object counting, unloading.
#include <gtest/gtest.h>
#include <ocidl.h>

#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(ocx_.handle(), nullptr);
    ASSERT_EQ(ocx_.can_unload_now(), S_OK) << "a reference leaked from an earlier test";
  }
  IClassFactory* factory(REFCLSID clsid) {
    IClassFactory* f = nullptr;
    EXPECT_EQ(ocx_.get_class_object(clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
    return f;
  }
  const OcxModule& ocx_ = OcxModule::get();
};

TEST_F(ModuleTest, AHeldFactoryOrLockKeepsTheModule) {
  IClassFactory* f = factory(kControlClsid);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
  EXPECT_EQ(f->LockServer(TRUE), S_OK);
  f->Release();
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);  // the lock alone
  EXPECT_EQ(f->LockServer(FALSE), S_OK);
  EXPECT_EQ(ocx_.can_unload_now(), S_OK);
}

TEST_F(ModuleTest, ALiveObjectKeepsTheModule) {
  for (const CLSID* clsid : {&kControlClsid, &kPropPageClsid}) {
    IClassFactory* f = factory(*clsid);
    ASSERT_NE(f, nullptr);
    IUnknown* object = nullptr;
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    f->Release();
    EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
    IUnknown* second = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    object->Release();
    EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);  // one reference left
    second->Release();
    EXPECT_EQ(ocx_.can_unload_now(), S_OK);
  }
}

TEST_F(ModuleTest, AnEnumeratorOutlivingItsControlKeepsTheModule) {
  // Its code is the module's: while a client holds one the module must stay loaded.
  IDispatch* control = ocx_.create_control();
  ASSERT_NE(control, nullptr);
  IConnectionPointContainer* points = nullptr;
  ASSERT_EQ(
      control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)),
      S_OK);
  control->Release();
  IEnumConnectionPoints* all = nullptr;
  ASSERT_EQ(points->EnumConnectionPoints(&all), S_OK);
  points->Release();
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
  IEnumConnectionPoints* copy = nullptr;
  ASSERT_EQ(all->Clone(&copy), S_OK);
  all->Release();
  EXPECT_EQ(ocx_.can_unload_now(), S_FALSE);
  copy->Release();
  EXPECT_EQ(ocx_.can_unload_now(), S_OK);
}

TEST_F(ModuleTest, FactoriesGiveTheirClassAndRefuseWhatTheyCannotDo) {
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(ocx_.get_class_object(IID_IUnknown, IID_IClassFactory, &out),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ocx_.get_class_object(kControlClsid, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(ocx_.get_class_object(kControlClsid, IID_IDispatch, &out), E_NOINTERFACE);

  IClassFactory* f = factory(kControlClsid);
  ASSERT_NE(f, nullptr);
  IUnknown* outer = f;  // any object as a would-be aggregator
  EXPECT_EQ(f->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IPropertyPage, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  IOleObject* control = nullptr;
  EXPECT_EQ(f->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK);
  f->Release();
  ASSERT_NE(control, nullptr);
  control->Release();

  IClassFactory* p = factory(kPropPageClsid);
  ASSERT_NE(p, nullptr);
  IPropertyPage* page = nullptr;
  EXPECT_EQ(p->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page)), S_OK);
  p->Release();
  ASSERT_NE(page, nullptr);
  page->Release();
  EXPECT_EQ(ocx_.can_unload_now(), S_OK);
}

}  // namespace
}  // namespace vx::test
