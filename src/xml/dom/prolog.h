// A look at the start of an XML file's bytes, made before a DOM parses them: whether the file's
// document type declaration, if it has one, is shown to be inert, so that a reader that refuses
// entities and external definitions can hand the bytes to a parser that would otherwise read
// (and expand) them.
#pragma once

#include <string_view>

namespace vx::dom {

enum class Prolog {
  kRefused,   // not shown to be safe: the file is not to be parsed
  kNoDtd,     // the root comes without a document type declaration
  kInertDtd,  // a document type declaration that declares no entity and names no external subset
};

// Reads the prolog in the file's encoding up to the root element's start tag. It may hold
// white space, processing instructions (the XML declaration among them), comments and one
// document type declaration made of a name and at most an internal subset, which in turn holds
// only comments, processing instructions and element, attribute-list and notation
// declarations; literals in those are stepped over whole, so a "<!ENTITY" or ']' in a literal
// or a comment is text. Anything else gives kRefused: an entity declaration, a parameter-entity
// reference, an external identifier (SYSTEM or PUBLIC), a conditional section, markup in
// another letter case, a second declaration, control characters, text before the root, a file
// that ends first. The encoding is UTF-16 of either byte order (by byte-order mark or by a
// first '<'), or else one that keeps ASCII as ASCII; a declaration that names any other
// encoding (UTF-7, EBCDIC, ISO-2022 and the like could hide markup from this look, and so
// could UTF-16 of the other byte order) gives kRefused as well. kRefused therefore also comes
// for many files that would not parse at all.
Prolog look_at_prolog(std::string_view bytes);

}  // namespace vx::dom
