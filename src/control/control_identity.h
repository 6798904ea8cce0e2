// The control's identity in the registry: its class, its ProgIDs and the component categories
// it is registered in, as the registry writes them. The module's registration writes these and
// VantoraAdmin's check looks for them; the class is the type library's coclass (the type
// library's test holds the two equal).
#pragma once

namespace vx::identity {

inline constexpr char kControlClsid[] = "{2E358AD9-7CC1-4E3D-B6D1-27530125FD28}";
inline constexpr char kControlProgId[] = "VANTORAOCX.VantoraOcxCtrl.1";
inline constexpr char kPropPageProgId[] = "VANTORAOCX.VantoraOcxPropPage.1";

// The component categories of controls safe for scripting and safe for initialising.
inline constexpr char kSafeForScripting[] = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr char kSafeForInitializing[] = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

}  // namespace vx::identity
