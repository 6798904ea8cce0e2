// A look at the start of an XML file's bytes, made before a DOM parses them: whether the file
// is shown to carry no document type declaration, so that a reader that refuses DTDs can hand
// the bytes to a parser that would otherwise read (and expand) one.
#pragma once

#include <string_view>

namespace vx::dom {

// True only when the prolog, read in the file's encoding, reaches the root element's start tag
// through nothing but white space, processing instructions (the XML declaration among them) and
// comments. The encoding is UTF-16 of either byte order (by byte-order mark or by a first '<'),
// or else one that keeps ASCII as ASCII; a declaration that names any other encoding (UTF-7,
// EBCDIC, ISO-2022 and the like could hide markup from this look, and so could UTF-16 of the
// other byte order) gives false, as do control characters, a document type declaration,
// anything else before the root and a file that ends first. False therefore also for many
// files that would not parse at all.
bool prolog_has_no_dtd(std::string_view bytes);

}  // namespace vx::dom
