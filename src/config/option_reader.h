// One option of a menu configuration file, read with a DOM document of its own: the text or an
// attribute of the first option element under the first section element under the document
// element (the run mode: OPTIONSET/MENURUNMODE).
#pragma once

#include "platform/path_buffer.h"

namespace vx {

// Reading modes of ReadXmlOption.
constexpr int kOptionText = 0;       // the option element's text, its descendants' included
constexpr int kOptionAttribute = 1;  // the value of the attribute lpAttr

// Reads the option of file lpXmlName ("VantoraConfig.xml" of the current folder when null) into
// lpOut. 0 when the reading ran to its end: the value is in lpOut, or lpOut is unchanged when
// the section or the option element is missing or the mode is neither of the two. -1 when the
// document could not be made, the file has no document element (missing or not well formed), the
// attribute is missing, or the value does not fit lpOut; lpOut is then unchanged. Writes the
// file's path to the debugger output before the load and again on a failure.
int ReadXmlOption(const char* lpXmlName, const char* lpSection, const char* lpKey,
                  const char* lpAttr, PathBuffer& lpOut, int nMode);

}  // namespace vx
