// The OLE control interfaces a container uses before and without a window: status, extent,
// persistence, property pages, connection points, and the safety answers by the page's URL.
#include <gtest/gtest.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

// Each test gets a fresh control, held through two interfaces.
class OleObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_ = OcxModule::get().create_control();
    ASSERT_TRUE(control_);
    ole_ = query<IOleObject>(control_.get(), IID_IOleObject);
    ASSERT_TRUE(ole_);
  }
  // Members are destroyed only after TearDown, so both pointers are released by hand before the
  // module is asked. A reference leaked by the control or by the test body then fails here.
  void TearDown() override {
    ole_.reset();
    control_.reset();
    EXPECT_EQ(OcxModule::get().can_unload_now(), S_OK);
  }
  win32::ComPtr<IDispatch> control_;
  win32::ComPtr<IOleObject> ole_;
};

TEST_F(OleObjectTest, StatusTypeAndInterfacesOfAnInvisibleControl) {
  DWORD status = 0;
  EXPECT_EQ(ole_->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  EXPECT_EQ(status, 0x20191u);
  // The string comes from the COM task allocator and the caller has to free it, which this owner
  // does.
  win32::CoTaskPtr<wchar_t> type;
  ASSERT_EQ(ole_->GetUserType(USERCLASSTYPE_FULL, type.put()), S_OK);
  EXPECT_STREQ(type.get(), L"VantoraOcx Control");
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(ole_->GetUserClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kControlClsid));

  // Every COM interface begins with the methods of IUnknown, so one pointer type is enough to hold
  // whichever interface is asked for.
  for (const IID* iid : {&IID_IOleControl, &IID_IOleInPlaceObject, &IID_IOleWindow,
                         &IID_IViewObject2, &IID_IPersistStreamInit, &IID_IPersistPropertyBag,
                         &IID_IProvideClassInfo, &IID_IObjectSafety, &kDispatchIid}) {
    EXPECT_TRUE(query<IUnknown>(control_.get(), *iid));
  }
  auto window = query<IOleWindow>(control_.get(), IID_IOleWindow);
  // A value other than null shows that the failing call clears the handle.
  HWND hwnd = reinterpret_cast<HWND>(1);
  EXPECT_EQ(window->GetWindow(&hwnd), E_FAIL);  // not in-place active
  EXPECT_EQ(hwnd, nullptr);

  auto pages = query<ISpecifyPropertyPages>(control_.get(), IID_ISpecifyPropertyPages);
  ASSERT_TRUE(pages);
  CAUUID list = {};
  EXPECT_EQ(pages->GetPages(&list), S_OK);
  // The owner takes the array before the next assertion, which may leave the test early. The list
  // still points to the same memory below.
  win32::CoTaskPtr<GUID> elements(list.pElems);
  ASSERT_EQ(list.cElems, 1u);
  EXPECT_TRUE(IsEqualCLSID(list.pElems[0], kPropPageClsid));

  auto points = query<IConnectionPointContainer>(control_.get(), IID_IConnectionPointContainer);
  ASSERT_TRUE(points);
  IConnectionPoint* point = reinterpret_cast<IConnectionPoint*>(1);
  // The events interface is described in the type library, yet there is no connection point for
  // it, and the enumerator below is empty as well.
  EXPECT_EQ(points->FindConnectionPoint(kEventsIid, &point), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point, nullptr);
  win32::ComPtr<IEnumConnectionPoints> all;
  ASSERT_EQ(points->EnumConnectionPoints(all.put()), S_OK);
  win32::ComPtr<IConnectionPoint> next;
  // The 5 must be overwritten with 0. S_FALSE means that fewer elements came back than were asked
  // for.
  ULONG fetched = 5;
  EXPECT_EQ(all->Next(1, next.put(), &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
}

TEST_F(OleObjectTest, TestFuncSets640By480PixelsAndAsksTheSiteForLayout) {
  // Starting from 1 by 1 shows that the zeros are written by the call.
  SIZEL size = {1, 1};
  EXPECT_EQ(ole_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  EXPECT_EQ(size.cx, 0);  // the initial extent is 0 by 0
  EXPECT_EQ(size.cy, 0);

  auto site =
      win32::make_com_object<TestClientSite>(L"file:///C:/menu.htm", TestClientSite::Source::kNone);
  // The site has to be set before TestFunc runs, because the layout request goes to it.
  ASSERT_EQ(ole_->SetClientSite(site.get()), S_OK);
  ASSERT_EQ(call(control_.get(), L"TestFunc", {}).hr, S_OK);
  // The expected size follows the resolution of the real screen, with 96 dots per inch when no
  // screen context can be had.
  HDC screen = GetDC(nullptr);
  int dpi_x = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  int dpi_y = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  EXPECT_EQ(ole_->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  // Extents are in hundredths of a millimetre, 2540 to the inch. At 96 dots per inch 640 pixels
  // give 16933 and 480 pixels give 12700.
  EXPECT_EQ(size.cx, MulDiv(640, 2540, dpi_x));
  EXPECT_EQ(size.cy, MulDiv(480, 2540, dpi_y));
  EXPECT_EQ(site->layout_requests(), 1);

  auto view = query<IViewObject2>(control_.get(), IID_IViewObject2);
  SIZEL viewed = {};
  // The index -1 stands for the whole object. Both interfaces have to report the same width.
  EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &viewed), S_OK);
  EXPECT_EQ(viewed.cx, size.cx);

  EXPECT_EQ(ole_->SetClientSite(nullptr), S_OK);
  // The one reference left is the test's own.
  EXPECT_EQ(site->references(), 1u) << "the control keeps no reference to a site it left";
}

TEST_F(OleObjectTest, TheStreamHoldsTheVersionAndTheExtent) {
  SIZEL size = {1234, 567};
  ASSERT_EQ(ole_->SetExtent(DVASPECT_CONTENT, &size), S_OK);
  auto persist = query<IPersistStreamInit>(control_.get(), IID_IPersistStreamInit);
  win32::ComPtr<IStream> stream;
  // A null handle lets the stream allocate its own memory, and TRUE frees that memory with the
  // last reference.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
  persist.reset();
  LARGE_INTEGER start = {};
  // Saving leaves the position behind the written data, so the stream is rewound before it is
  // read, and once more before it is loaded.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  LONG words[3] = {};
  ULONG read = 0;
  stream->Read(words, sizeof words, &read);
  // Three LONGs are expected, 12 bytes, in the order checked below: the leading word, the width,
  // the height.
  EXPECT_EQ(read, sizeof words);
  EXPECT_EQ(words[0], 0x00010000);
  EXPECT_EQ(words[1], 1234);
  EXPECT_EQ(words[2], 567);

  // A second control does the loading, so the extent found there can have come only from the
  // stream.
  auto other = OcxModule::get().create_control();
  auto loader = query<IPersistStreamInit>(other.get(), IID_IPersistStreamInit);
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(loader->Load(stream.get()), S_OK);
  auto other_ole = query<IOleObject>(other.get(), IID_IOleObject);
  SIZEL loaded = {};
  other_ole->GetExtent(DVASPECT_CONTENT, &loaded);
  EXPECT_EQ(loaded.cx, 1234);
  EXPECT_EQ(loaded.cy, 567);
  // An empty stream is accepted: nothing to read.
  win32::ComPtr<IStream> empty;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, empty.put()), S_OK);
  EXPECT_EQ(loader->Load(empty.get()), S_OK);
}

TEST_F(OleObjectTest, OutParametersAreClearedWhenACallFails) {
  // The outputs in this test start from values a failing call has to replace, so an untouched one
  // is noticed.
  DWORD connection = 7;
  EXPECT_EQ(ole_->Advise(nullptr, &connection), E_POINTER);
  EXPECT_EQ(connection, 0u);
  // The control registers no verbs of its own.
  IEnumOLEVERB* verbs = reinterpret_cast<IEnumOLEVERB*>(1);
  // Any failure code will do here; the cleared pointer is what matters.
  EXPECT_TRUE(FAILED(ole_->EnumVerbs(&verbs)));
  EXPECT_EQ(verbs, nullptr);
  IEnumSTATDATA* advises = reinterpret_cast<IEnumSTATDATA*>(1);
  EXPECT_TRUE(FAILED(ole_->EnumAdvise(&advises)));
  EXPECT_EQ(advises, nullptr);
  auto safety = query<IObjectSafety>(control_.get(), IID_IObjectSafety);
  DWORD supported = 7;
  // One of the two outputs is null. The call fails as a whole and still clears the other.
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER);
  EXPECT_EQ(supported, 0u);
}

// Puts the fixture's control on a page of a given URL and collects what it says about scripting
// and about loading data.
class ObjectSafetyTest : public OleObjectTest {
 protected:
  // The answers for scripting and for initialisation on a page of this URL.
  std::pair<HRESULT, HRESULT> answers(const wchar_t* url, TestClientSite::Source source) {
    auto site = win32::make_com_object<TestClientSite>(url, source);
    // The site is set before the questions, since the answers depend on the page it reports.
    EXPECT_EQ(ole_->SetClientSite(site.get()), S_OK);
    auto safety = query<IObjectSafety>(control_.get(), IID_IObjectSafety);
    // The second argument selects the options to change and the third gives their new values, so
    // this asks to turn on the scripting option.
    HRESULT script = safety->SetInterfaceSafetyOptions(
        IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, INTERFACESAFE_FOR_UNTRUSTED_CALLER);
    HRESULT data =
        safety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag, INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                          INTERFACESAFE_FOR_UNTRUSTED_DATA);
    // The 9s make sure that both values are written by the call.
    DWORD supported = 9, enabled = 9;
    HRESULT get = safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled);
    EXPECT_EQ(get, script) << "get and set agree";
    if (SUCCEEDED(get)) {
      EXPECT_EQ(supported, DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER));
      EXPECT_EQ(enabled, DWORD(INTERFACESAFE_FOR_UNTRUSTED_CALLER));
    } else {
      EXPECT_EQ(supported, 0u);
    }
    safety.reset();
    // The control has to let go of the site before the references are counted.
    ole_->SetClientSite(nullptr);
    EXPECT_EQ(site->references(), 1u) << "the control keeps no reference to a site it left";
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
  // One control goes through all cases, so it has to judge each site anew. The last case repeats
  // the URL of the first with a site that tells nothing, and an answer remembered from before
  // would fail it.
  for (const Case& c : cases) {
    auto [script, data] = answers(c.url, c.source);
    // An enum class has no stream output, so the source is printed as its number.
    EXPECT_EQ(script, c.expected) << static_cast<int>(c.source);
    EXPECT_EQ(data, c.expected) << static_cast<int>(c.source);
  }
}

TEST_F(ObjectSafetyTest, WithoutASiteOrForAnotherInterfaceItIsNotSafe) {
  // No site has been set yet, so there is no page to judge by.
  auto safety = query<IObjectSafety>(control_.get(), IID_IObjectSafety);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                              INTERFACESAFE_FOR_UNTRUSTED_CALLER),
            E_FAIL);
  auto site = win32::make_com_object<TestClientSite>(L"file:///C:/gamemenu/index.htm",
                                                     TestClientSite::Source::kMoniker);
  // From here the page is one that is accepted, so the refusals below come from the interface or
  // the option asked for.
  ole_->SetClientSite(site.get());
  // An interface outside the ones covered gives E_NOINTERFACE, while a covered interface with the
  // wrong option gives E_FAIL.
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
  // The supported value says what can be turned on and the enabled value what has been. The only
  // request for this interface was refused, so nothing is enabled.
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistStreamInit, &supported, &enabled), S_OK);
  EXPECT_EQ(supported, DWORD(INTERFACESAFE_FOR_UNTRUSTED_DATA));
  EXPECT_EQ(enabled, 0u);
  ole_->SetClientSite(nullptr);
}

}  // namespace
}  // namespace vx::test
