// The adapter to the DOM in use: MSXML 3.0 on Win32, libxml2 natively. These are the DOM
// operations the XML library needs, in the library's terms: every text is narrow GBK, every
// object is a counted reference. Each operation raises DomError when the DOM reports failure
// or an object it needs is null; results that are not failures ("nothing matched", "the file
// did not parse") come back as values.
#pragma once

#include <cstdint>
#include <string>

#include "dom_types.h"
#include "xml/dom/dom_error.h"

namespace vx::dom {

// DOM node types, as the W3C DOM numbers them.
namespace node_type {
constexpr long kElement = 1;
constexpr long kAttribute = 2;
constexpr long kText = 3;
constexpr long kCData = 4;
constexpr long kProcessingInstruction = 7;
constexpr long kComment = 8;
constexpr long kDocument = 9;
}  // namespace node_type

// A new, empty document that loads synchronously and selects with XPath 1.0.
DocPtr create_document();
// A new, empty document of the platform's default document class, loading synchronously and
// selecting with XPath 1.0 as well: for readers that walk a file by child names outside the
// library. MSXML: the version-independent class, from any server context, run once created.
DocPtr create_default_document();

// Loads a file (a Windows path), a file's bytes read by the caller, or a text; false when it
// does not parse or cannot be read. A failed load leaves the document empty. With refuse_dtd a
// document whose DTD declares an entity (general or parameter) or names an external subset is
// refused as one that does not parse, before any of its declarations is read or any entity
// expanded; so is one whose prolog look_at_prolog (prolog.h) cannot show to be safe. A bare
// document type declaration, or an internal subset of element, attribute-list and notation
// declarations, is read as the DOM reads it.
bool load(const DocPtr& doc, const std::string& path, bool refuse_dtd = false);
bool load_bytes(const DocPtr& doc, const std::string& bytes, bool refuse_dtd = false);
bool load_xml(const DocPtr& doc, const std::string& text);
// Writes the document to a file in the encoding its declaration names (UTF-8 without one).
void save(const DocPtr& doc, const std::string& path);

void set_preserve_white_space(const DocPtr& doc, bool on);
void set_validate_on_parse(const DocPtr& doc, bool on);

// The document element, null when the document has none.
NodePtr document_element(const DocPtr& doc);
// The document as a node (the context of whole-document selections).
NodePtr document_node(const DocPtr& doc);
// A new element of the document, not yet in its tree.
ElementPtr create_element(const DocPtr& doc, const std::string& name);

// The last parse error's reason; false when the document gives no parse-error object.
bool parse_error_reason(const DocPtr& doc, std::string* reason);
// The line (counted from 1) of the last parse error; 0 when the error has no place in the text
// (a file that cannot be read, a document refused as a whole) or there was none.
long parse_error_line(const DocPtr& doc);

// XPath selections relative to a node. select_single_node gives null when nothing matches;
// select_nodes gives the matches in document order. An invalid expression raises.
NodePtr select_single_node(const NodePtr& context, const std::string& query);
NodeListPtr select_nodes(const NodePtr& context, const std::string& query);

// Appends child as the last child of parent (moving it when it is elsewhere) and returns the
// appended node.
NodePtr append_child(const NodePtr& parent, const NodePtr& child);
// Removes child from parent's children; raises when it is not a child of parent.
void remove_child(const NodePtr& parent, const NodePtr& child);

// The live list of a node's children.
NodeListPtr child_nodes(const NodePtr& node);
long get_node_type(const NodePtr& node);
// The node's qualified name ("#text" and the like for nodes without one).
std::string get_node_name(const NodePtr& node);

// The text of a node and its descendants; setting it replaces the node's content.
std::string get_text(const NodePtr& node);
void set_text(const NodePtr& node, const std::string& text);

// Looks an attribute up in the node's attribute map: false when the node has no attribute of
// that name (raises when the node has no attribute map).
bool get_attribute(const NodePtr& node, const std::string& name, std::string* value);
// The node as an element; raises (no such interface) for other node types.
ElementPtr as_element(const NodePtr& node);
// An element as a node.
NodePtr element_node(const ElementPtr& element);
void set_attribute(const ElementPtr& element, const std::string& name, const std::string& value);

long get_length(const NodeListPtr& list);
// The item at index, null beyond the end.
NodePtr get_item(const NodeListPtr& list, long index);
// How many documents have been made, loaded or changed through this adapter in the process so
// far: while it reads the same, every document holds what it held.
std::uint64_t change_count();

// A stamp of the list's content: while it reads the same (and the length is the same), every
// position of the list holds the node it held. A selection natively never changes; a child list
// changes with its document's structure. MSXML lists may all be live, so there the stamp moves
// with every change made to any document through this adapter.
std::uint64_t list_stamp(const NodeListPtr& list);

}  // namespace vx::dom
