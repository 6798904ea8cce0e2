// The control's property page: dialog 200 with one "Test" button and no fields, captioned
// with string 200. It exchanges nothing; Apply has nothing to write.
#pragma once

#include <ocidl.h>
#include <windows.h>

#include <vector>

#include "control/activex/module.h"
#include "platform/win32/com/com_object.h"

namespace vx::activex {

class CVantoraOcxPropPage final : private ModuleObject,
                                  public win32::ComObject<CVantoraOcxPropPage, IPropertyPage> {
 public:
  static HRESULT create(REFIID iid, void** out);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
  STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
  STDMETHODIMP Show(UINT command) override;
  STDMETHODIMP Move(LPCRECT rect) override;
  STDMETHODIMP IsPageDirty() override;
  STDMETHODIMP Apply() override;
  STDMETHODIMP Help(LPCOLESTR help_dir) override;
  STDMETHODIMP TranslateAccelerator(MSG* msg) override;

 private:
  friend ComObject;  // deletes the page with its last reference
  CVantoraOcxPropPage() = default;
  ~CVantoraOcxPropPage();

  win32::ComPtr<IPropertyPageSite> site_;
  std::vector<win32::ComPtr<IUnknown>> objects_;
  HWND window_ = nullptr;
};

}  // namespace vx::activex
