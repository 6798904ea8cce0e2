// The control's property page: dialog 200 with one "Test" button and no fields, captioned
// with string 200. It exchanges nothing; Apply has nothing to write.
#pragma once

#include <ocidl.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

#include "control/activex/com_ptr.h"

namespace vx::activex {

class CVantoraOcxPropPage final : public IPropertyPage {
 public:
  static HRESULT create(REFIID iid, void** out);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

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
  friend struct std::default_delete<CVantoraOcxPropPage>;
  CVantoraOcxPropPage();
  ~CVantoraOcxPropPage();

  std::atomic<ULONG> refs_{1};
  ComPtr<IPropertyPageSite> site_;
  std::vector<ComPtr<IUnknown>> objects_;
  HWND window_ = nullptr;
};

}  // namespace vx::activex
