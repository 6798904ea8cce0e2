// Which pages may script the control: the menu's own pages only. The control starts programs,
// closes browser windows and writes files, so it answers "safe" to a browser only for a page
// loaded from a file of this machine or of a share on the café server, or over http or https
// from the café server, this machine or a loopback address.
#pragma once

#include <string_view>

namespace vx {

// True for a "file:" URL of a local file or of a share whose host is trusted as below, and for
// an "http:" or "https:" URL whose host is `server_address`
// (when not empty), "localhost", a 127.x.x.x address or [::1]. Scheme and host are compared
// without regard to ASCII case. The host is what follows any user information ("user@"), so
// "http://<server>@elsewhere/" names elsewhere; "\" ends the host as "/" does, as browsers
// read it. Anything else, an empty URL included, is not a menu page.
bool IsMenuPageUrl(std::string_view url, std::string_view server_address);

}  // namespace vx
