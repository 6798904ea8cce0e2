// The URL of the page that hosts the control, as its client site tells it.
#pragma once

#include <oleidl.h>
#include <windows.h>

#include <string>

namespace vx::activex {

// First the display name of the container's moniker, as a browser's site gives it for its
// document; failing that, the "URL" property of the container (an HTML document). Empty when
// neither is there.
std::wstring page_url_of(IOleClientSite* site);

}  // namespace vx::activex
