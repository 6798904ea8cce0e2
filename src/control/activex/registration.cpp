#include "control/activex/registration.h"

#include <comcat.h>

#include <string>

#include "control/activex/guids.h"
#include "control/activex/module.h"
#include "control/activex/registry_key.h"
#include "platform/win32/com/com_owners.h"
#include "resources/resource.h"

namespace vx::activex {
namespace {

constexpr const wchar_t* kSafeForScriptingText = L"Controls   that   are   safely   scriptable";
constexpr const wchar_t* kSafeForInitializingText =
    L"Controls   safely   initializable   from   persistent   data";
constexpr LCID kCategoryLocale = 0x409;

std::wstring guid_text(REFGUID guid) {
  // The braced text of a GUID has 38 characters, so with its zero it takes 39 of the 40 places.
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, static_cast<int>(std::size(text)));
  return text;
}

// COM must already be initialised on the calling thread; update_control_registry sees to that.
HRESULT category_manager(win32::ComPtr<ICatRegister>* out) {
  return CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                          IID_ICatRegister, out->put_void());
}

HRESULT register_category(ICatRegister* categories, REFCATID id, const wchar_t* description) {
  CATEGORYINFO info = {};
  info.catid = id;
  info.lcid = kCategoryLocale;
  // The description field holds 127 characters and the zero.
  std::wstring text(description);
  text.resize(std::min<std::size_t>(text.size(), std::size(info.szDescription) - 1));
  // The extra character is the terminating zero. A text of 200 characters is cut to 127 and, with
  // the zero, fills the field exactly.
  std::char_traits<wchar_t>::copy(info.szDescription, text.c_str(), text.size() + 1);
  return categories->RegisterCategories(1, &info);
}

// The category id is taken by value because the COM call wants a pointer to a non-const array; the
// local copy of the class id is there for the same reason.
HRESULT mark_class(ICatRegister* categories, CATID id) {
  CLSID clsid = CLSID_VantoraOcx;
  return categories->RegisterClassImplCategories(clsid, 1, &id);
}

HRESULT unmark_class(ICatRegister* categories, CATID id) {
  CLSID clsid = CLSID_VantoraOcx;
  return categories->UnRegisterClassImplCategories(clsid, 1, &id);
}

// For example, ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT from_win32(LONG e) { return e == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(e); }

// A class that the module serves in-process from the apartment that creates it.
LONG write_inproc_class(const std::wstring& clsid_key, const std::wstring& type_name,
                        const wchar_t* prog_id) {
  std::wstring path = module_path();
  std::wstring apartment = L"Apartment";
  std::wstring prog = prog_id;
  // After a failed write the later ones are skipped and e keeps the first error. Keys already
  // written stay.
  LONG e = write_key(clsid_key, &type_name);
  if (e == ERROR_SUCCESS) e = write_key(clsid_key + L"\\ProgID", &prog);
  if (e == ERROR_SUCCESS) {
    e = write_key(clsid_key + L"\\InprocServer32", &path, L"ThreadingModel", &apartment);
  }
  // Cuts off the part up to the first backslash: "CLSID\{...}" gives "{...}". The ProgID's CLSID
  // subkey needs this bare text to lead back to the class.
  std::wstring clsid = clsid_key.substr(clsid_key.find(L'\\') + 1);
  if (e == ERROR_SUCCESS) e = write_key(prog, &type_name);
  if (e == ERROR_SUCCESS) e = write_key(prog + L"\\CLSID", &clsid);
  return e;
}

LONG write_control_class() {
  std::wstring key = L"CLSID\\" + guid_text(CLSID_VantoraOcx);
  std::wstring name = module_string(IDS_VANTORAOCX);
  LONG e = write_inproc_class(key, name, kControlProgId);
  // The form is the module's path, a comma and the resource number, from which a container loads
  // the toolbox picture.
  std::wstring bitmap = module_path() + L", " + std::to_wstring(IDB_VANTORAOCX);
  std::wstring zero = L"0";
  std::wstring misc = std::to_wstring(kMiscStatus);
  std::wstring library = guid_text(LIBID_VantoraOcxLib);
  std::wstring version = std::to_wstring(kTypeLibMajor) + L"." + std::to_wstring(kTypeLibMinor);
  // A null value creates the key without a default value; for Control and Insertable the presence
  // of the key is what counts.
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\Control", nullptr);
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\Insertable", nullptr);
  if (e == ERROR_SUCCESS) e = write_key(std::wstring(kControlProgId) + L"\\Insertable", nullptr);
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\ToolboxBitmap32", &bitmap);
  // The default of 0 is for aspects without a subkey of their own. Subkey 1 is DVASPECT_CONTENT
  // and holds the real status bits as a decimal number.
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\MiscStatus", &zero);
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\MiscStatus\\1", &misc);
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\TypeLib", &library);
  if (e == ERROR_SUCCESS) e = write_key(key + L"\\Version", &version);
  return e;
}

// The ProgID tree is removed even when the class tree fails, and the class tree's error is
// reported first. Trees that are already absent count as removed.
LONG remove_class(REFCLSID clsid, const wchar_t* prog_id) {
  LONG e = delete_tree(L"CLSID\\" + guid_text(clsid));
  LONG p = delete_tree(prog_id);
  return e != ERROR_SUCCESS ? e : p;
}

}  // namespace

HRESULT update_control_registry(bool register_class) {
  return win32::guarded([&]() -> HRESULT {
    // COM for the length of the call, undone only if it was done.
    win32::ComInitialization com;
    // Declared after com so that it is destroyed before it: the category manager must be released
    // while COM is still initialised.
    win32::ComPtr<ICatRegister> categories;
    HRESULT hr = category_manager(&categories);
    if (FAILED(hr)) return hr;
    if (register_class) {
      // Each category is registered before the class is marked with it. The class keys follow once
      // both marks are made.
      hr = register_category(categories.get(), kSafeForScripting, kSafeForScriptingText);
      if (SUCCEEDED(hr)) hr = mark_class(categories.get(), kSafeForScripting);
      if (SUCCEEDED(hr)) {
        hr = register_category(categories.get(), kSafeForInitializing, kSafeForInitializingText);
      }
      if (SUCCEEDED(hr)) hr = mark_class(categories.get(), kSafeForInitializing);
      if (SUCCEEDED(hr)) hr = from_win32(write_control_class());
      return hr;
    }
    // The category descriptions stay: other classes may implement them.
    hr = unmark_class(categories.get(), kSafeForScripting);
    if (SUCCEEDED(hr)) hr = unmark_class(categories.get(), kSafeForInitializing);
    // The category marks lie under the class's CLSID key, so they are taken off before that key is
    // deleted.
    if (SUCCEEDED(hr)) hr = from_win32(remove_class(CLSID_VantoraOcx, kControlProgId));
    return hr;
  });
}

// This update needs only registry calls, so unlike the control's it does not initialise COM.
HRESULT update_property_page_registry(bool register_class) {
  return win32::guarded([&]() -> HRESULT {
    if (register_class) {
      return from_win32(write_inproc_class(L"CLSID\\" + guid_text(CLSID_VantoraOcxPropPage),
                                           module_string(IDS_VANTORAOCX_PPG), kPropPageProgId));
    }
    return from_win32(remove_class(CLSID_VantoraOcxPropPage, kPropPageProgId));
  });
}

HRESULT register_server() {
  return win32::guarded([]() -> HRESULT {
    win32::ComInitialization com;
    // The type library from the module's own resources, with the module's folder for help.
    std::wstring path = module_path();
    // Keeps the last backslash: "C:\app\x.ocx" gives "C:\app\". Without a backslash, npos + 1
    // wraps to 0 and the folder is empty.
    std::wstring folder = path.substr(0, path.find_last_of(L'\\') + 1);
    win32::ComPtr<ITypeLib> library;
    // REGKIND_NONE only loads the library; the registration is the separate call, which can pass
    // the help folder. An empty path stops before either call.
    if (path.empty() || FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.put())) ||
        FAILED(RegisterTypeLib(library.get(), path.data(), folder.data()))) {
      return kRegisterTypeLibFailed;
    }
    // The property page is not tried when the control's class has failed; both cases give the same
    // code.
    if (FAILED(update_control_registry(true)) || FAILED(update_property_page_registry(true))) {
      return kRegisterClassFailed;
    }
    return S_OK;
  });
}

HRESULT unregister_server() {
  return win32::guarded([]() -> HRESULT {
    win32::ComInitialization com;
    // The library is identified by its id, version and locale, so the module's file is not loaded
    // for this. If it fails, the classes stay registered.
    if (FAILED(UnRegisterTypeLib(LIBID_VantoraOcxLib, kTypeLibMajor, kTypeLibMinor, kTypeLibLocale,
                                 SYS_WIN32))) {
      return kRegisterTypeLibFailed;
    }
    if (FAILED(update_control_registry(false)) || FAILED(update_property_page_registry(false))) {
      return kRegisterClassFailed;
    }
    return S_OK;
  });
}

}  // namespace vx::activex
