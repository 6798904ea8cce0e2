// The control in a real OLE container and on a display: Wine's ATL window "AtlAxWin" creates
// it by its ProgID, sites and in-place activates it; its dialogs and property page; the
// safety answer for the café server's pages. Run by hosted.sh in a fresh prefix where the
// control is registered and the server's address is set, under a virtual display.
#include <gtest/gtest.h>
// The common controls' header needs <windows.h> before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "control/activex/control_object.h"
#include "control/activex/dialogs.h"
#include "control/list_ctrl_dlg.h"
#include "doubles/fake_ui.h"
#include "platform/platform.h"
#include "win32/activex/ocx_support.h"

namespace vx::test {
namespace {

constexpr const wchar_t* kServerAddress = L"192.168.0.10";  // set by hosted.sh

std::wstring window_text(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A top-level window of the test to hold the containers.
class Frame {
 public:
  Frame() {
    window_ = CreateWindowExW(0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                              nullptr, nullptr, nullptr);
  }
  ~Frame() {
    if (window_) DestroyWindow(window_);
  }
  HWND get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The control module as COM loaded it.
HRESULT module_can_unload() {
  HMODULE module = GetModuleHandleW(L"VantoraOcx.ocx");
  if (!module) return S_OK;  // already unloaded
  auto can_unload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  return can_unload ? can_unload() : E_FAIL;
}

// Closes the first dialog that the thread's modal loop shows and notes what it held. A thread
// timer runs inside any modal loop of the thread.
struct DialogCloser {
  static DialogCloser* active;
  bool seen = false;
  std::wstring caption;
  HWND owner = nullptr;
  std::vector<std::wstring> texts;  // of every window inside it
  UINT_PTR timer = 0;

  DialogCloser() {
    active = this;
    timer = SetTimer(nullptr, 0, 100, &DialogCloser::tick);
  }
  ~DialogCloser() {
    KillTimer(nullptr, timer);
    active = nullptr;
  }
  static BOOL CALLBACK find_dialog(HWND window, LPARAM found) {
    if (class_of(window) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  static BOOL CALLBACK note_child(HWND child, LPARAM self) {
    reinterpret_cast<DialogCloser*>(self)->texts.push_back(window_text(child));
    return TRUE;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogCloser* self = active;
    if (!self || self->seen) return;
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &DialogCloser::find_dialog,
                      reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    self->seen = true;
    self->caption = window_text(dialog);
    self->owner = GetWindow(dialog, GW_OWNER);
    EnumChildWindows(dialog, &DialogCloser::note_child, reinterpret_cast<LPARAM>(self));
    PostMessageW(dialog, WM_CLOSE, 0, 0);
  }
  bool holds(const std::wstring& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};
DialogCloser* DialogCloser::active = nullptr;

class HostedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(frame_.get(), nullptr) << "no display";
    atl_ = LoadLibraryW(L"atl.dll");
    ASSERT_NE(atl_, nullptr);
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(atl_, "AtlAxWinInit")));
    get_control_ = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(
        reinterpret_cast<void*>(GetProcAddress(atl_, "AtlAxGetControl")));
    ASSERT_TRUE(init && get_control_);
    static const bool registered = init();  // registers the window class once
    ASSERT_TRUE(registered);
  }
  // An ATL container window that creates the control by its ProgID.
  HWND host(win32::ComPtr<IUnknown>* control) {
    HWND window =
        CreateWindowExW(0, L"AtlAxWin", L"VANTORAOCX.VantoraOcxCtrl.1", WS_CHILD | WS_VISIBLE, 10,
                        10, 300, 200, frame_.get(), nullptr, nullptr, nullptr);
    control->reset();
    if (window) get_control_(window, control->put());
    pump();
    return window;
  }

  Frame frame_;
  HMODULE atl_ = nullptr;
  HRESULT(WINAPI* get_control_)(HWND, IUnknown**) = nullptr;
};

TEST_F(HostedTest, AnOleContainerSitesActivatesCallsAndReleasesTheControl) {
  win32::ComPtr<IUnknown> control;
  HWND container = host(&control);
  ASSERT_NE(container, nullptr);
  ASSERT_TRUE(control);

  // Sited and in-place active: the control's window is a child of the container's.
  HWND own = nullptr;
  {
    auto ole = query<IOleObject>(control.get(), IID_IOleObject);
    win32::ComPtr<IOleClientSite> site;
    ASSERT_EQ(ole->GetClientSite(site.put()), S_OK);
    EXPECT_TRUE(site);
    auto in_place = query<IOleInPlaceObject>(control.get(), IID_IOleInPlaceObject);
    ASSERT_EQ(in_place->GetWindow(&own), S_OK);
    EXPECT_EQ(GetParent(own), container);
  }

  auto script = query<IDispatch>(control.get(), IID_IDispatch);
  CallResult caption = call(script.get(), L"KVIO_GetHttpString", {2});
  EXPECT_EQ(caption.hr, S_OK);
  ASSERT_EQ(caption.value->vt, VT_BSTR);
  EXPECT_STREQ(caption.value->bstrVal, L"<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>");
  EXPECT_EQ(call(script.get(), L"TestFunc", {}).hr, S_OK);

  // The about box, modal and owned by the page's window.
  {
    DialogCloser closer;
    EXPECT_EQ(call(script.get(), L"AboutBox", {}).hr, S_OK);
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.caption, L"关于 VantoraOcx 控件");
    EXPECT_EQ(closer.owner, frame_.get());
    EXPECT_TRUE(closer.holds(L"VantoraOcx 控件，版本 1.0"));
  }
  script.reset();

  EXPECT_EQ(module_can_unload(), S_FALSE);  // the container and this test hold it
  DestroyWindow(container);
  pump();
  EXPECT_FALSE(IsWindow(own));
  EXPECT_EQ(module_can_unload(), S_FALSE);  // this test's reference
  control.reset();
  EXPECT_EQ(module_can_unload(), S_OK) << "a reference to the control was left behind";
}

TEST_F(HostedTest, ThePropertiesVerbShowsTheOnePage) {
  win32::ComPtr<IUnknown> control;
  HWND container = host(&control);
  ASSERT_TRUE(control);
  {
    auto ole = query<IOleObject>(control.get(), IID_IOleObject);
    win32::ComPtr<IOleClientSite> site;
    ole->GetClientSite(site.put());
    DialogCloser closer;
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, site.get(), 0, frame_.get(), nullptr),
              S_OK);
    ASSERT_TRUE(closer.seen);
    EXPECT_NE(closer.caption.find(L"VantoraOcx Control"), std::wstring::npos) << closer.caption;
    EXPECT_TRUE(closer.holds(L"Test"));  // the page's button inside the frame
  }
  DestroyWindow(container);
  pump();
  control.reset();
  EXPECT_EQ(module_can_unload(), S_OK);
}

TEST_F(HostedTest, ThePropertyPageIsDialog200WithItsTestButton) {
  win32::ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(kPropPageClsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.put_void()),
            S_OK);
  win32::ComPtr<IPropertyPage> page;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, page.put_void()), S_OK);
  factory.reset();

  PROPPAGEINFO info = {};
  ASSERT_EQ(page->GetPageInfo(&info), S_OK);
  win32::CoTaskPtr<wchar_t> title(info.pszTitle);
  EXPECT_STREQ(title.get(), L"常规");

  RECT area = {5, 5, 5 + info.size.cx, 5 + info.size.cy};
  ASSERT_EQ(page->Activate(frame_.get(), &area, FALSE), S_OK);
  HWND button = nullptr;
  for (HWND child = GetWindow(frame_.get(), GW_CHILD); child && !button;
       child = GetWindow(child, GW_HWNDNEXT)) {
    button = GetDlgItem(child, 202);
  }
  ASSERT_NE(button, nullptr);
  HWND dialog = GetParent(button);
  EXPECT_EQ(window_text(button), L"Test");
  EXPECT_EQ(class_of(button), L"Button");
  // 275 by 91 dialog units, the button at 62,33 sized 125 by 27.
  RECT units = {0, 0, 275, 91};
  MapDialogRect(dialog, &units);
  EXPECT_EQ(info.size.cx, units.right);
  EXPECT_EQ(info.size.cy, units.bottom);
  RECT place = {62, 33, 125, 27};  // position and size, mapped each by itself as a template is
  MapDialogRect(dialog, &place);
  RECT expected = {place.left, place.top, place.left + place.right, place.top + place.bottom};
  RECT actual = {};
  GetWindowRect(button, &actual);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
  EXPECT_TRUE(EqualRect(&actual, &expected))
      << actual.left << "," << actual.top << "," << actual.right << "," << actual.bottom << " vs "
      << expected.left << "," << expected.top << "," << expected.right << "," << expected.bottom;
  EXPECT_EQ(page->IsPageDirty(), S_FALSE);
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(page->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(HostedTest, OnlyPagesOfTheCafeServerOrOfThisMachineAreSafe) {
  struct Case {
    std::wstring url;
    HRESULT expected;
  } cases[] = {
      {L"file:///C:/gamemenu/index.htm", S_OK},
      {std::wstring(L"http://") + kServerAddress + L"/HalvMenu/index.htm", S_OK},
      {std::wstring(L"https://") + kServerAddress + L":8443/", S_OK},
      {L"http://192.168.0.11/HalvMenu/index.htm", E_FAIL},
      {std::wstring(L"http://") + kServerAddress + L".example.com/", E_FAIL},
      {L"http://www.example.com/", E_FAIL},
  };
  win32::ComPtr<IUnknown> control;
  ASSERT_EQ(CoCreateInstance(kControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             control.put_void()),
            S_OK);
  auto ole = query<IOleObject>(control.get(), IID_IOleObject);
  auto safety = query<IObjectSafety>(control.get(), IID_IObjectSafety);
  for (const Case& c : cases) {
    auto site =
        win32::make_com_object<TestClientSite>(c.url.c_str(), TestClientSite::Source::kMoniker);
    ole->SetClientSite(site.get());
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              c.expected);
    ole->SetClientSite(nullptr);
  }
}

// A container's site that lets the control activate in place in a window of its own and, on
// the control's deactivation, does what containers do there: calls the control back through a
// pointer it keeps without a reference, or lets go of the reference it holds.
class InPlaceSite final : public win32::ComObject<InPlaceSite, IOleClientSite, IOleInPlaceSite> {
 public:
  InPlaceSite() {
    parent_ = CreateWindowExW(0, L"STATIC", L"container", WS_POPUP, 0, 0, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
  }
  ~InPlaceSite() {
    if (parent_) DestroyWindow(parent_);
  }
  HWND parent() const { return parent_; }
  int deactivations() const { return deactivations_; }
  // On deactivation: asks `object` for an interface and releases it again (no reference held).
  void call_back_on_deactivate(IUnknown* object) { call_back_ = object; }
  // On deactivation: releases this reference, which the site holds until then.
  void release_on_deactivate(win32::ComPtr<IUnknown> object) { release_ = std::move(object); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite)) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    *moniker = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP GetContainer(IOleContainer** container) override {
    *container = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return S_OK; }
  // IOleWindow, IOleInPlaceSite
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = parent_;
    return parent_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
    *frame = nullptr;
    *document = nullptr;
    SetRect(position, 0, 0, 200, 100);
    SetRect(clip, 0, 0, 200, 100);
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override {
    ++deactivations_;
    if (IUnknown* object = std::exchange(call_back_, nullptr)) {
      query<IOleObject>(object, IID_IOleObject);  // a reference taken and dropped at once
    }
    std::exchange(release_, nullptr).reset();
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

 private:
  HWND parent_ = nullptr;
  int deactivations_ = 0;
  IUnknown* call_back_ = nullptr;
  win32::ComPtr<IUnknown> release_;
};

// A control made through COM, as a container makes it, sited and activated in a site's window.
class InPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(kControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                               ole_.put_void()),
              S_OK);
  }
  void TearDown() override {
    ole_.reset();
    EXPECT_EQ(module_can_unload(), S_OK) << "the module's counts are off";
  }
  void activate(InPlaceSite* site) {
    ASSERT_NE(site->parent(), nullptr) << "no display";
    ASSERT_EQ(ole_->SetClientSite(site), S_OK);
    RECT position = {0, 0, 200, 100};
    ASSERT_EQ(ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, site->parent(), &position),
              S_OK);
    ASSERT_NE(GetWindow(site->parent(), GW_CHILD), nullptr) << "the control's window";
  }
  win32::ComPtr<IOleObject> ole_;
};

TEST_F(InPlaceTest, ASiteThatCallsBackWhileTheLastReferenceGoesDoesNotDestroyItTwice) {
  auto site = win32::make_com_object<InPlaceSite>();
  activate(site.get());
  site->call_back_on_deactivate(ole_.get());
  // The container lets go of an active control: it deactivates itself on the way out.
  ole_.reset();
  EXPECT_EQ(site->deactivations(), 1);
  EXPECT_EQ(GetWindow(site->parent(), GW_CHILD), nullptr);
  EXPECT_EQ(site->references(), 1u) << "only this test's reference is left";
}

TEST_F(InPlaceTest, AContainerThatLetsGoOfTheControlInsideACallLeaksNothing) {
  auto old_site = win32::make_com_object<InPlaceSite>();
  auto new_site = win32::make_com_object<InPlaceSite>();
  activate(old_site.get());
  // The old site holds the only reference and gives it up when the control leaves it.
  IOleObject* ole = ole_.get();
  old_site->release_on_deactivate(win32::ComPtr<IUnknown>::adopt(ole_.detach()));
  EXPECT_EQ(ole->SetClientSite(new_site.get()), S_OK);
  EXPECT_EQ(old_site->deactivations(), 1);
  EXPECT_EQ(old_site->references(), 1u);
  EXPECT_EQ(new_site->references(), 1u) << "a reference kept by a control that is gone";
}

// The layer linked into this program, with its resources: the control's association dialog.
class AssociationDialogTest : public ::testing::Test {
 protected:
  FakeUi ui_;
  ScopedPlatform ports_{Platform{.ui = &ui_}};
  Frame frame_;
};

// Counts the windows the thread creates while it lives.
class WindowCreations {
 public:
  WindowCreations() {
    count_ = 0;
    hook_ = SetWindowsHookExW(WH_CBT, &WindowCreations::hook, nullptr, GetCurrentThreadId());
  }
  ~WindowCreations() { UnhookWindowsHookEx(hook_); }
  int count() const { return count_; }

 private:
  static LRESULT CALLBACK hook(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND) ++count_;
    return CallNextHookEx(nullptr, code, w, l);
  }
  static int count_;
  HHOOK hook_;
};
int WindowCreations::count_ = 0;

TEST_F(AssociationDialogTest, EachControlHoldsOneDialogAndNoWindow) {
  int before = CListCtrlDlg::live_count();
  WindowCreations windows;
  win32::ComPtr<IUnknown> control;
  ASSERT_EQ(activex::ControlObject::create(IID_IUnknown, control.put_void()), S_OK);
  EXPECT_EQ(CListCtrlDlg::live_count(), before + 1);
  control.reset();
  EXPECT_EQ(CListCtrlDlg::live_count(), before);
  EXPECT_EQ(windows.count(), 0);
}

TEST_F(AssociationDialogTest, AWindowFromTemplate201RunsTheHandlers) {
  CListCtrlDlg dialog;
  HWND window = activex::create_association_dialog(dialog, frame_.get());
  ASSERT_NE(window, nullptr);
  HWND upper = GetDlgItem(window, 203), lower = GetDlgItem(window, 205);
  HWND button = GetDlgItem(window, 202);
  EXPECT_EQ(dialog.upper_list().window(), reinterpret_cast<WindowHandle>(upper));
  EXPECT_EQ(dialog.lower_list().window(), reinterpret_cast<WindowHandle>(lower));
  EXPECT_EQ(dialog.associate_button().window(), reinterpret_cast<WindowHandle>(button));
  EXPECT_EQ(class_of(upper), L"SysListView32");
  EXPECT_EQ(class_of(lower), L"SysListView32");
  LONG style = GetWindowLongW(upper, GWL_STYLE);
  EXPECT_EQ(style & LVS_TYPEMASK, LVS_ICON);
  EXPECT_TRUE(style & LVS_NOSCROLL);
  // The dialog manager draws a bordered control of a 3-D dialog with a client edge.
  EXPECT_TRUE((style & WS_BORDER) || (GetWindowLongW(upper, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
  EXPECT_EQ(window_text(button), L"关联程序");
  EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);

  SendMessageW(button, BM_CLICK, 0, 0);
  pump();
  EXPECT_EQ(ui_.debug_lines(), (std::vector<std::string>{"测试关联程序成功!\n"}));
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(SendMessageW(upper, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(IsWindow(window));

  DestroyWindow(window);
  EXPECT_EQ(dialog.upper_list().window(), 0u);
}

}  // namespace
}  // namespace vx::test
