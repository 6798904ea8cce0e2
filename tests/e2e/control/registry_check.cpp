// Reads what registering and unregistering the control left in the prefix's registry. Run by
// registration.sh: the Registered tests after regsvr32, the Unregistered ones after regsvr32 /u.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <string>

#include "platform/win32/com/com_owners.h"
#include "win32/support/wine_support.h"

namespace {

// Key paths are relative to HKEY_CLASSES_ROOT.
const wchar_t* const kControl = L"CLSID\\{2E358AD9-7CC1-4E3D-B6D1-27530125FD28}";
const wchar_t* const kPage = L"CLSID\\{C7319869-29B2-4DD5-B678-585A753CA95D}";
// Without a key prefix, since the tests also compare it with the TypeLib value of the control
// class.
const wchar_t* const kLibrary = L"{259A09EE-F248-4CE4-B08D-C7C3BD9B7639}";
const wchar_t* const kScripting = L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const wchar_t* const kInitializing = L"{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
// The same id as kLibrary in the binary form that LoadRegTypeLib takes; the two must change
// together.
const GUID kLibraryId = {
    0x259A09EE, 0xF248, 0x4CE4, {0xB0, 0x8D, 0xC7, 0xC3, 0xBD, 0x9B, 0x76, 0x39}};

// Any failure to open counts as absent, not just a key that is not found.
bool key_exists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// A string value; "<missing>" when the key or the value is not there.
std::wstring value(const std::wstring& path, const wchar_t* name = nullptr) {
  wchar_t data[1024] = {};
  // The size is in bytes and holds back one character. A string that does not fit makes the call
  // fail and so reads as "<missing>".
  DWORD size = sizeof data - sizeof(wchar_t);
  DWORD type = 0;
  // A null name reads the key's default value. The type filter makes a value of another type, such
  // as a DWORD, fail as well.
  if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, &type, data, &size) !=
      ERROR_SUCCESS) {
    return L"<missing>";
  }
  return data;
}

// Widens byte by byte, which holds for a path in ASCII.
std::wstring module_path() {
  std::string narrow = vx::test::built_binary("VantoraOcx.ocx");
  return std::wstring(narrow.begin(), narrow.end());
}

// Ignores case, as Windows paths do; -1 tells the call that the strings end in a null.
bool same_path(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

TEST(Registered, TheControlClassWithItsProgIdThreadingAndStatus) {
  std::wstring c = kControl;
  EXPECT_EQ(value(c), L"VantoraOcx Control");
  EXPECT_EQ(value(c + L"\\ProgID"), L"VANTORAOCX.VantoraOcxCtrl.1");
  EXPECT_TRUE(same_path(value(c + L"\\InprocServer32"), module_path()))
      << value(c + L"\\InprocServer32");
  EXPECT_EQ(value(c + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
  EXPECT_TRUE(key_exists(c + L"\\Control"));
  EXPECT_TRUE(key_exists(c + L"\\Insertable"));
  EXPECT_EQ(value(c + L"\\MiscStatus"), L"0");
  // The registry holds the number as decimal text: 0x20191 is "131473". The subkey 1 is the
  // DVASPECT_CONTENT aspect.
  EXPECT_EQ(value(c + L"\\MiscStatus\\1"), std::to_wstring(0x20191));
  // The value is the module path, a comma and the resource id of the bitmap, so the whole text is
  // compared as a path.
  EXPECT_TRUE(same_path(value(c + L"\\ToolboxBitmap32"), module_path() + L", 1"))
      << value(c + L"\\ToolboxBitmap32");
  EXPECT_EQ(value(c + L"\\TypeLib"), kLibrary);
  EXPECT_EQ(value(c + L"\\Version"), L"1.0");

  EXPECT_EQ(value(L"VANTORAOCX.VantoraOcxCtrl.1"), L"VantoraOcx Control");
  EXPECT_EQ(value(L"VANTORAOCX.VantoraOcxCtrl.1\\CLSID"),
            L"{2E358AD9-7CC1-4E3D-B6D1-27530125FD28}");
  EXPECT_TRUE(key_exists(L"VANTORAOCX.VantoraOcxCtrl.1\\Insertable"));
}

TEST(Registered, TheTwoCategoriesWithTheirDescriptions) {
  std::wstring c = kControl;
  EXPECT_TRUE(key_exists(c + L"\\Implemented Categories\\" + kScripting));
  EXPECT_TRUE(key_exists(c + L"\\Implemented Categories\\" + kInitializing));
  // Here 409, the hexadecimal locale id of US English, names a value; under the type library it is
  // a subkey. The repeated spaces are part of the expected text.
  EXPECT_EQ(value(std::wstring(L"Component Categories\\") + kScripting, L"409"),
            L"Controls   that   are   safely   scriptable");
  EXPECT_EQ(value(std::wstring(L"Component Categories\\") + kInitializing, L"409"),
            L"Controls   safely   initializable   from   persistent   data");
}

TEST(Registered, ThePropertyPageClass) {
  std::wstring p = kPage;
  EXPECT_EQ(value(p), L"VantoraOcx Property Page");
  EXPECT_EQ(value(p + L"\\ProgID"), L"VANTORAOCX.VantoraOcxPropPage.1");
  EXPECT_TRUE(same_path(value(p + L"\\InprocServer32"), module_path()));
  EXPECT_EQ(value(p + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
  EXPECT_EQ(value(L"VANTORAOCX.VantoraOcxPropPage.1\\CLSID"),
            L"{C7319869-29B2-4DD5-B678-585A753CA95D}");
}

TEST(Registered, TheTypeLibraryAndCreationByProgId) {
  std::wstring t = std::wstring(L"TypeLib\\") + kLibrary + L"\\1.0";
  EXPECT_EQ(value(t), L"VantoraOcx ActiveX 控件模块");
  EXPECT_TRUE(same_path(value(t + L"\\409\\win32"), module_path())) << value(t + L"\\409\\win32");
  // Declared before the two COM pointers, so they are destroyed first, while COM is still
  // initialised.
  vx::win32::ComInitialization com;
  ASSERT_TRUE(SUCCEEDED(com.result()));
  vx::win32::ComPtr<ITypeLib> library;
  // Finds the library through the registry by id, version 1.0 and locale, so it also shows that
  // the registered path leads to a loadable library.
  EXPECT_EQ(LoadRegTypeLib(kLibraryId, 1, 0, 0x409, library.put()), S_OK);
  CLSID clsid = GUID_NULL;
  // Asserted rather than expected, because creation below would otherwise run with GUID_NULL.
  ASSERT_EQ(CLSIDFromProgID(L"VANTORAOCX.VantoraOcxCtrl.1", &clsid), S_OK);
  vx::win32::ComPtr<IDispatch> control;
  // Goes through the registered InprocServer32 path, so the module must load and its class factory
  // must work.
  EXPECT_EQ(
      CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.put_void()),
      S_OK);
}

TEST(Unregistered, TheClassesProgIdsAndTypeLibraryAreGone) {
  EXPECT_FALSE(key_exists(kControl));
  EXPECT_FALSE(key_exists(kPage));
  EXPECT_FALSE(key_exists(L"VANTORAOCX.VantoraOcxCtrl.1"));
  EXPECT_FALSE(key_exists(L"VANTORAOCX.VantoraOcxPropPage.1"));
  EXPECT_FALSE(key_exists(std::wstring(L"TypeLib\\") + kLibrary + L"\\1.0"));
}

// Categories are shared by all controls that implement them, so their descriptions are expected to
// outlive this control's registration.
TEST(Unregistered, TheCategoryDescriptionsStay) {
  EXPECT_EQ(value(std::wstring(L"Component Categories\\") + kScripting, L"409"),
            L"Controls   that   are   safely   scriptable");
  EXPECT_EQ(value(std::wstring(L"Component Categories\\") + kInitializing, L"409"),
            L"Controls   safely   initializable   from   persistent   data");
}

TEST(Unregistered, ASecondUnregistrationFailsAtTheTypeLibrary) {
  // Loaded by its path, since the registration that would lead to it is already gone.
  HMODULE module = LoadLibraryW(module_path().c_str());
  ASSERT_NE(module, nullptr);
  auto unregister = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
  ASSERT_NE(unregister, nullptr);
  // 0x80040200 is SELFREG_E_TYPELIB. It depends on an earlier unregistration having removed the
  // type library. The cast is needed because the literal is unsigned and HRESULT is signed.
  EXPECT_EQ(unregister(), static_cast<HRESULT>(0x80040200));
  FreeLibrary(module);
}

}  // namespace
