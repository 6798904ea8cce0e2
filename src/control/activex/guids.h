// The identifiers of the module: those of the type library (library, the two dispatch
// interfaces, the control class) come from its IDL; the property page's is fixed here; the
// ProgIDs and the safety categories are the control's identity (control/control_identity.h).
#pragma once

#include <ole2.h>
#include <windows.h>

#include <cstddef>

#include "VantoraOcx_h.h"
#include "control/control_identity.h"

namespace vx::activex {

namespace detail {

constexpr unsigned long hex_of(const char* text, int digits) {
  unsigned long value = 0;
  for (int i = 0; i < digits; ++i) {
    const char c = text[i];
    const unsigned long d = c >= '0' && c <= '9'   ? static_cast<unsigned long>(c - '0')
                            : c >= 'A' && c <= 'F' ? static_cast<unsigned long>(c - 'A' + 10)
                            : c >= 'a' && c <= 'f' ? static_cast<unsigned long>(c - 'a' + 10)
                                                   : throw "not a hexadecimal digit";
    value = value * 16 + d;
  }
  return value;
}

template <std::size_t N>
struct WideText {
  wchar_t text[N];
};

}  // namespace detail

// A GUID from its registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", at compile time.
constexpr GUID guid_of(const char (&text)[39]) {
  const char* t = text;
  if (t[0] != '{' || t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-' || t[37] != '}')
    throw "not a GUID in braces";
  return {
      static_cast<DWORD>(detail::hex_of(t + 1, 8)),
      static_cast<WORD>(detail::hex_of(t + 10, 4)),
      static_cast<WORD>(detail::hex_of(t + 15, 4)),
      {static_cast<BYTE>(detail::hex_of(t + 20, 2)), static_cast<BYTE>(detail::hex_of(t + 22, 2)),
       static_cast<BYTE>(detail::hex_of(t + 25, 2)), static_cast<BYTE>(detail::hex_of(t + 27, 2)),
       static_cast<BYTE>(detail::hex_of(t + 29, 2)), static_cast<BYTE>(detail::hex_of(t + 31, 2)),
       static_cast<BYTE>(detail::hex_of(t + 33, 2)), static_cast<BYTE>(detail::hex_of(t + 35, 2))}};
}

// An ASCII text as a wide one, at compile time.
template <std::size_t N>
constexpr detail::WideText<N> widen(const char (&text)[N]) {
  detail::WideText<N> wide = {};
  for (std::size_t i = 0; i < N; ++i) wide.text[i] = static_cast<wchar_t>(text[i]);
  return wide;
}

// {C7319869-29B2-4DD5-B678-585A753CA95D}
inline constexpr GUID CLSID_VantoraOcxPropPage = {
    0xC7319869, 0x29B2, 0x4DD5, {0xB6, 0x78, 0x58, 0x5A, 0x75, 0x3C, 0xA9, 0x5D}};

inline constexpr WORD kTypeLibMajor = 1;
inline constexpr WORD kTypeLibMinor = 0;
inline constexpr LCID kTypeLibLocale = 0x409;

inline constexpr auto kControlProgIdText = widen(identity::kControlProgId);
inline constexpr auto kPropPageProgIdText = widen(identity::kPropPageProgId);
inline constexpr const wchar_t* kControlProgId = kControlProgIdText.text;
inline constexpr const wchar_t* kPropPageProgId = kPropPageProgIdText.text;

inline constexpr GUID kSafeForScripting = guid_of(identity::kSafeForScripting);
inline constexpr GUID kSafeForInitializing = guid_of(identity::kSafeForInitializing);

// 0x20191: recompose on resize, cannot link inside, inside-out, activate when visible, set
// the client site first.
inline constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                     OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                     OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 0x20191);

}  // namespace vx::activex
