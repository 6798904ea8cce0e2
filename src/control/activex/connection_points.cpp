// IConnectionPointContainer: the control fires no events, so it has no connection point.
#include <new>

#include "control/activex/control_object.h"
#include "control/activex/module.h"
#include "platform/win32/com/com_object.h"

namespace vx::activex {
namespace {

// An object of the module: it keeps the module loaded while a client holds it.
class NoConnectionPoints final
    : private ModuleObject,
      public win32::ComObject<NoConnectionPoints, IEnumConnectionPoints> {
 public:
  // Both accepted identifiers get the same pointer, so a client comparing IUnknown pointers sees
  // one identity.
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
  // The sequence is empty: asking for one or more items fetches zero, leaves `points` untouched
  // and returns S_FALSE, COM's answer for fewer items than requested. `fetched` may be null only
  // when `count` is at most 1.
  STDMETHODIMP Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    if (count > 0 && !points) return E_POINTER;
    if (count > 1 && !fetched) return E_POINTER;
    if (fetched) *fetched = 0;
    return count == 0 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
  STDMETHODIMP Reset() override { return S_OK; }
  // An empty sequence has no position to carry over, so a fresh object is a full clone.
  STDMETHODIMP Clone(IEnumConnectionPoints** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) NoConnectionPoints;
    return *copy ? S_OK : E_OUTOFMEMORY;
  }
};

}  // namespace

STDMETHODIMP ControlObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = new (std::nothrow) NoConnectionPoints;
  // The nothrow `new` leaves null in `*points` on failure, so the caller's pointer is set on
  // either path.
  return *points ? S_OK : E_OUTOFMEMORY;
}

// The interface asked for is not even looked at: each request ends in CONNECT_E_NOCONNECTION with
// the out pointer nulled.
STDMETHODIMP ControlObject::FindConnectionPoint(REFIID, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return CONNECT_E_NOCONNECTION;
}

}  // namespace vx::activex
