// IConnectionPointContainer: the control fires no events, so it has no connection point.
#include <new>

#include "control/activex/control_object.h"
#include "control/activex/module.h"

namespace vx::activex {
namespace {

class NoConnectionPoints final : public IEnumConnectionPoints {
 public:
  // An object of the module: it keeps the module loaded while a client holds it.
  NoConnectionPoints() { add_object(); }
  ~NoConnectionPoints() { release_object(); }
  NoConnectionPoints(const NoConnectionPoints&) = delete;
  NoConnectionPoints& operator=(const NoConnectionPoints&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumConnectionPoints)) {
      *out = static_cast<IEnumConnectionPoints*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG left = --refs_;
    if (left == 0) std::unique_ptr<NoConnectionPoints> last(this);
    return left;
  }
  STDMETHODIMP Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    if (count > 0 && !points) return E_POINTER;
    if (count > 1 && !fetched) return E_POINTER;
    if (fetched) *fetched = 0;
    return count == 0 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
  STDMETHODIMP Reset() override { return S_OK; }
  STDMETHODIMP Clone(IEnumConnectionPoints** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) NoConnectionPoints;
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

STDMETHODIMP ControlObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = new (std::nothrow) NoConnectionPoints;
  return *points ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP ControlObject::FindConnectionPoint(REFIID, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return CONNECT_E_NOCONNECTION;
}

}  // namespace vx::activex
