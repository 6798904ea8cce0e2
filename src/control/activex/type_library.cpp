#include "control/activex/type_library.h"

#include <mutex>

#include "control/activex/module.h"
#include "platform/win32/com/com_owners.h"

namespace vx::activex {
namespace {

// A library still held when the process ends is left to the process: oleaut32 may be gone
// by the time static objects are destroyed.
struct LibraryHolder {
  win32::ComPtr<ITypeLib> library;
  ~LibraryHolder() { library.detach(); }
};

std::mutex g_mutex;
LibraryHolder g_holder;
win32::ComPtr<ITypeLib>& g_library = g_holder.library;

}  // namespace

HRESULT module_type_library(ITypeLib** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::lock_guard<std::mutex> hold(g_mutex);
  if (!g_library) {
    std::wstring path = module_path();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, g_library.put());
    if (FAILED(hr)) return hr;
  }
  *out = win32::ComPtr<ITypeLib>(g_library).detach();
  return S_OK;
}

HRESULT module_type_info(REFGUID guid, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  win32::ComPtr<ITypeLib> library;
  HRESULT hr = module_type_library(library.put());
  if (FAILED(hr)) return hr;
  return library->GetTypeInfoOfGuid(guid, out);
}

void release_type_library() {
  win32::ComPtr<ITypeLib> last;  // released outside the lock
  std::lock_guard<std::mutex> hold(g_mutex);
  std::swap(last, g_library);
}

}  // namespace vx::activex
