// IPersistStreamInit and IPersistPropertyBag. The control has no properties of its own: it
// exchanges its version (1.0) and its extent, and accepts data that lacks them.
#include "control/activex/control_object.h"
#include "control/activex/guids.h"

namespace vx::activex {
namespace {

constexpr LONG kVersion = 0x00010000;  // 1.0

// The record goes to the stream as raw memory, so the order and size of its fields are the stored
// format: three LONGs, 12 bytes. An extent of 2540 by 1270 is stored as 0x00010000, 2540, 1270.
struct StreamRecord {
  LONG version;
  LONG cx, cy;
};

HRESULT read_long(IPropertyBag* bag, IErrorLog* log, const wchar_t* name, LONG* value) {
  win32::Variant v;
  // The type set before the call tells the bag which type is wanted. A bag may still answer with
  // another, so a string "2540" is converted to the number 2540 below; *value is untouched on
  // failure.
  v->vt = VT_I4;
  HRESULT hr = bag->Read(name, v.get(), log);
  if (FAILED(hr)) return hr;
  if (v->vt != VT_I4 && FAILED(VariantChangeType(v.get(), v.get(), 0, VT_I4))) {
    return DISP_E_TYPEMISMATCH;
  }
  *value = v->lVal;
  return S_OK;
}

HRESULT write_long(IPropertyBag* bag, const wchar_t* name, LONG value) {
  win32::Variant v;
  v->vt = VT_I4;
  v->lVal = value;
  return bag->Write(name, v.get());
}

}  // namespace

STDMETHODIMP ControlObject::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_VantoraOcx;
  return S_OK;
}

STDMETHODIMP ControlObject::IsDirty() { return S_FALSE; }

STDMETHODIMP ControlObject::Load(LPSTREAM stream) {
  if (!stream) return E_POINTER;
  StreamRecord record = {};
  ULONG read = 0;
  HRESULT hr = stream->Read(&record, sizeof record, &read);
  if (FAILED(hr)) return hr;
  // A shorter stream, say 8 bytes, is accepted and leaves the extent as it was. The version is
  // read but not compared.
  if (read == sizeof record) extent_ = {record.cx, record.cy};
  return S_OK;
}

STDMETHODIMP ControlObject::Save(LPSTREAM stream, BOOL) {
  if (!stream) return E_POINTER;
  StreamRecord record = {kVersion, extent_.cx, extent_.cy};
  ULONG written = 0;
  HRESULT hr = stream->Write(&record, sizeof record, &written);
  if (FAILED(hr)) return hr;
  // A stream may report success after a partial write, so the count decides.
  return written == sizeof record ? S_OK : STG_E_CANTSAVE;
}

STDMETHODIMP ControlObject::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = sizeof(StreamRecord);
  return S_OK;
}

STDMETHODIMP ControlObject::InitNew() { return S_OK; }

STDMETHODIMP ControlObject::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag) return E_POINTER;
  LONG cx = 0, cy = 0;
  // Both values must be read before either is used; a width without a height changes nothing, and
  // the load still succeeds.
  if (SUCCEEDED(read_long(bag, log, L"_ExtentX", &cx)) &&
      SUCCEEDED(read_long(bag, log, L"_ExtentY", &cy))) {
    extent_ = {cx, cy};
  }
  return S_OK;
}

STDMETHODIMP ControlObject::Save(IPropertyBag* bag, BOOL, BOOL) {
  if (!bag) return E_POINTER;
  // The extent names must match those in Load. The first failed write ends the chain and is the
  // answer.
  HRESULT hr = write_long(bag, L"_Version", kVersion);
  if (SUCCEEDED(hr)) hr = write_long(bag, L"_ExtentX", extent_.cx);
  if (SUCCEEDED(hr)) hr = write_long(bag, L"_ExtentY", extent_.cy);
  return hr;
}

}  // namespace vx::activex
