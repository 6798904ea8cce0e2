// The identifiers of the module: those of the type library (library, the two dispatch
// interfaces, the control class) come from its IDL; the property page's is fixed here.
#pragma once

#include <ole2.h>
#include <windows.h>

#include "VantoraOcx_h.h"

namespace vx::activex {

// {C7319869-29B2-4DD5-B678-585A753CA95D}
inline constexpr GUID CLSID_VantoraOcxPropPage = {
    0xC7319869, 0x29B2, 0x4DD5, {0xB6, 0x78, 0x58, 0x5A, 0x75, 0x3C, 0xA9, 0x5D}};

inline constexpr WORD kTypeLibMajor = 1;
inline constexpr WORD kTypeLibMinor = 0;
inline constexpr LCID kTypeLibLocale = 0x409;

inline constexpr const wchar_t* kControlProgId = L"VANTORAOCX.VantoraOcxCtrl.1";
inline constexpr const wchar_t* kPropPageProgId = L"VANTORAOCX.VantoraOcxPropPage.1";

// 0x20191: recompose on resize, cannot link inside, inside-out, activate when visible, set
// the client site first.
inline constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE |
                                     OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
                                     OLEMISC_SETCLIENTSITEFIRST;
static_assert(kMiscStatus == 0x20191);

}  // namespace vx::activex
