// The OLE control interfaces a container uses before and without a window: status, extent,
// persistence, property pages, connection points, and the safety answers by the page's URL.
#include <gtest/gtest.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

template <class T>
T* query(IUnknown* object, REFIID iid) {
  T* out = nullptr;
  object->QueryInterface(iid, reinterpret_cast<void**>(&out));
  return out;
}

class OleObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_ = OcxModule::get().create_control();
    ASSERT_NE(control_, nullptr);
    ole_ = query<IOleObject>(control_, IID_IOleObject);
    ASSERT_NE(ole_, nullptr);
  }
  void TearDown() override {
    if (ole_) ole_->Release();
    if (control_) control_->Release();
    EXPECT_EQ(OcxModule::get().can_unload_now(), S_OK);
  }
  IDispatch* control_ = nullptr;
  IOleObject* ole_ = nullptr;
};

TEST_F(OleObjectTest, StatusTypeAndInterfacesOfAnInvisibleControl) {
  DWORD status = 0;
  EXPECT_EQ(ole_->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_EQ(status, 0x20191u);
  LPOLESTR type = nullptr;
  ASSERT_EQ(ole_->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
  EXPECT_STREQ(type, L"VantoraOcx Control");
  CoTaskMemFree(type);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(ole_->GetUserClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kControlClsid));

  for (const IID* iid : {&IID_IOleControl, &IID_IOleInPlaceObject, &IID_IOleWindow,
                         &IID_IViewObject2, &IID_IPersistStreamInit, &IID_IPersistPropertyBag,
                         &IID_IProvideClassInfo, &IID_IObjectSafety, &kDispatchIid}) {
    IUnknown* i = query<IUnknown>(control_, *iid);
    EXPECT_NE(i, nullptr);
    if (i) i->Release();
  }
  IOleWindow* window = query<IOleWindow>(control_, IID_IOleWindow);
  HWND hwnd = reinterpret_cast<HWND>(1);
  EXPECT_EQ(window->GetWindow(&hwnd), E_FAIL);  // not in-place active
  EXPECT_EQ(hwnd, nullptr);
  window->Release();

  ISpecifyPropertyPages* pages = query<ISpecifyPropertyPages>(control_, IID_ISpecifyPropertyPages);
  ASSERT_NE(pages, nullptr);
  CAUUID list = {};
  EXPECT_EQ(pages->GetPages(&list), S_OK);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_TRUE(IsEqualCLSID(list.pElems[0], kPropPageClsid));
  CoTaskMemFree(list.pElems);
  pages->Release();

  IConnectionPointContainer* points =
      query<IConnectionPointContainer>(control_, IID_IConnectionPointContainer);
  ASSERT_NE(points, nullptr);
  IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
  EXPECT_EQ(points->FindConnectionPoint(kEventsIid, &point), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
  IEnumConnectionPoints* all = nullptr;
  ASSERT_EQ(points->EnumConnectionPoints(&all), S_OK);
  ULONG fetched = 5;
  EXPECT_EQ(all->Next(1, &point, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  all->Release();
  points->Release();
}

TEST_F(OleObjectTest, TestFuncSets640By480PixelsAndAsksTheSiteForLayout) {
  SIZEL size = {1, 1};
  EXPECT_EQ(ole_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 0);  // the initial extent is 0 by 0
  EXPECT_EQ(size.cy, 0);

  TestClientSite site(L"file:///C:/menu.htm", TestClientSite::Source::kNone);
  ASSERT_EQ(ole_->SetClientSite(&site), S_OK);
  ASSERT_EQ(call(control_, L"TestFunc", {}).hr, S_OK);
  HDC screen = GetDC(nullptr);
  int dpi_x = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  int dpi_y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  EXPECT_EQ(ole_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, MulDiv(640, 2540, dpi_x));
  EXPECT_EQ(size.cy, MulDiv(480, 2540, dpi_y));
  EXPECT_EQ(site.layout_requests(), 1);

  IViewObject2* view = query<IViewObject2>(control_, IID_IViewObject2);
  SIZEL viewed = {};
  EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &viewed), S_OK);
  EXPECT_EQ(viewed.cx, size.cx);
  view->Release();

  EXPECT_EQ(ole_->SetClientSite(nullptr), S_OK);
  EXPECT_EQ(site.references(), 0);
}

TEST_F(OleObjectTest, TheStreamHoldsTheVersionAndTheExtent) {
  SIZEL size = {1234, 567};
  ASSERT_EQ(ole_->SetExtent(DVASPECT_CONTENT, &size), S_OK);
  IPersistStreamInit* persist = query<IPersistStreamInit>(control_, IID_IPersistStreamInit);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  persist->Release();
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  LONG words[3] = {};
  ULONG read = 0;
  stream->Read(words, sizeof words, &read);
  EXPECT_EQ(read, sizeof words);
  EXPECT_EQ(words[0], 0x00010000);
  EXPECT_EQ(words[1], 1234);
  EXPECT_EQ(words[2], 567);

  IDispatch* other = OcxModule::get().create_control();
  IPersistStreamInit* loader = query<IPersistStreamInit>(other, IID_IPersistStreamInit);
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(loader->Load(stream), S_OK);
  IOleObject* other_ole = query<IOleObject>(other, IID_IOleObject);
  SIZEL loaded = {};
  other_ole->GetExtent(DVASPECT_CONTENT, &loaded);
  EXPECT_EQ(loaded.cx, 1234);
  EXPECT_EQ(loaded.cy, 567);
  // An empty stream is accepted: nothing to read.
  IStream* empty = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &empty);
  EXPECT_EQ(loader->Load(empty), S_OK);
  empty->Release();
  other_ole->Release();
  loader->Release();
  other->Release();
  stream->Release();
}

TEST_F(OleObjectTest, OutParametersAreClearedWhenACallFails) {
  DWORD connection = 7;
  EXPECT_EQ(ole_->Advise(nullptr, &connection), E_POINTER);
  EXPECT_EQ(connection, 0u);
  // The control registers no verbs of its own.
  IEnumOLEVERB* verbs = reinterpret_cast<IEnumOLEVERB*>(1);
  EXPECT_TRUE(FAILED(ole_->EnumVerbs(&verbs)));
  EXPECT_EQ(verbs, nullptr);
  IEnumSTATDATA* advises = reinterpret_cast<IEnumSTATDATA*>(1);
  EXPECT_TRUE(FAILED(ole_->EnumAdvise(&advises)));
  EXPECT_EQ(advises, nullptr);
  IObjectSafety* safety = query<IObjectSafety>(control_, IID_IObjectSafety);
  DWORD supported = 7;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER);
  EXPECT_EQ(supported, 0u);
  safety->Release();
}

class ObjectSafetyTest : public OleObjectTest {
 protected:
  // The answers for scripting and for initialisation on a page of this URL.
  std::pair<HRESULT, HRESULT> answers(const wchar_t* url, TestClientSite::Source source) {
    TestClientSite site(url, source);
    EXPECT_EQ(ole_->SetClientSite(&site), S_OK);
    IObjectSafety* safety = query<IObjectSafety>(control_, IID_IObjectSafety);
    HRESULT script = safety->SetInterfaceSafetyOptions(
        IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    HRESULT data =
        safety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                          INTERFACESAFE_FOR_UNTRUSTED_DATA);
    DWORD supported = 9, enabled = 9;
    HRESULT get = safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled);
    EXPECT_EQ(get, script) << "get and set agree";
    if (SUCCEEDED(get)) {
      EXPECT_EQ(supported, DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER));
      EXPECT_EQ(enabled, DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER));
    } else {
      EXPECT_EQ(supported, 0u);
    }
    safety->Release();
    ole_->SetClientSite(nullptr);
    EXPECT_EQ(site.references(), 0) << "the control keeps no reference to a site it left";
    return {script, data};
  }
};

TEST_F(ObjectSafetyTest, OnlyTheMenusOwnPagesAreSafe) {
  using S = TestClientSite::Source;
  struct Case {
    const wchar_t* url;
    S source;
    HRESULT expected;
  } cases[] = {
      {L"file:///C:/gamemenu/index.htm", S::kMoniker, S_OK},
      {L"file:///C:/gamemenu/index.htm", S::kDocument, S_OK},
      {L"http://localhost:8080/menu.htm", S::kMoniker, S_OK},
      {L"http://127.0.0.1/menu.htm", S::kDocument, S_OK},
      {L"http://www.example.com/menu.htm", S::kMoniker, E_FAIL},
      {L"https://evil.example/index.htm", S::kDocument, E_FAIL},
      {L"http://localhost@evil.example/", S::kMoniker, E_FAIL},
      {L"http://ｌｏｃａｌｈｏｓｔ/", S::kDocument, E_FAIL},
      {L"file:///C:/gamemenu/index.htm", S::kNone, E_FAIL},  // the site tells no page
  };
  for (const Case& c : cases) {
    auto [script, data] = answers(c.url, c.source);
    EXPECT_EQ(script, c.expected) << static_cast<int>(c.source);
    EXPECT_EQ(data, c.expected) << static_cast<int>(c.source);
  }
}

TEST_F(ObjectSafetyTest, WithoutASiteOrForAnotherInterfaceItIsNotSafe) {
  IObjectSafety* safety = query<IObjectSafety>(control_, IID_IObjectSafety);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                              INTERFACESAFE_FOR_UNTRUSTED_CALLER),
            E_FAIL);
  TestClientSite site(L"file:///C:/gamemenu/index.htm", TestClientSite::Source::kMoniker);
  ole_->SetClientSite(&site);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IOleObject, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                              INTERFACESAFE_FOR_UNTRUSTED_CALLER),
            E_NOINTERFACE);
  // Scripting is not an option of the persistence interfaces, nor data of IDispatch.
  EXPECT_EQ(
      safety->SetInterfaceSafetyOptions(IID_IPersistStreamInit, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                        INTERFACESAFE_FOR_UNTRUSTED_CALLER),
      E_FAIL);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                              INTERFACESAFE_FOR_UNTRUSTED_DATA),
            E_FAIL);
  DWORD supported = 0, enabled = 0;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistStreamInit, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, DWORD(INTERFACESAFE_FOR_UNTRUSTED_DATA));
  EXPECT_EQ(enabled, 0u);
  safety->Release();
  ole_->SetClientSite(nullptr);
}

}  // namespace
}  // namespace vx::test
