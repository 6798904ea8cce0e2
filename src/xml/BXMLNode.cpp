/*
 * Wraps DOM calls on one node so that errors come back as 0 instead of as exceptions. The public
 * overloads mostly check their arguments, convert numbers to or from text and pass on to a few
 * workers that hold the try blocks. Searches build a query, run it from this node and pass the
 * result to the caller's handle together with this node's document. That document is what later
 * creates elements under the filled handle, so it has to travel with the node. Bulk deletes and
 * updates first collect the matches and then treat them one by one.
 */
#include "xml/BXMLNode.h"

#include <utility>

#include "platform/gbk.h"
#include "xml/BCondition.h"
#include "xml/BXML.h"
#include "xml/BXMLNodes.h"
#include "xml/dom/dom.h"
#include "xml/xml_text.h"

namespace dom = vx::dom;

namespace {

// Whether a node has an element child; DOM errors reach the caller.
bool has_element_child(const dom::NodePtr& node) {
  dom::NodeListPtr children = dom::child_nodes(node);
  for (long i = 0; i < dom::get_length(children); ++i) {
    dom::NodePtr child = dom::get_item(children, i);
    // Text and comment nodes are passed over, so an element that holds only text counts as having
    // no children here.
    if (child && dom::get_node_type(child) == dom::node_type::kElement) return true;
  }
  return false;
}

// Works on a copy, so the caller's text stays as it was. Example: "C:\data" followed by two blanks
// becomes "C:/data".
std::string normalised(const char* value) {
  std::string v(value);
  BXML::ExcludeSimble1(v);
  BXML::ExcludeSimble2(v);
  return v;
}

}  // namespace

BXMLNode::BXMLNode() = default;

BXMLNode::BXMLNode(dom::NodePtr node, dom::DocPtr doc)
    : m_pNode(std::move(node)), m_pParentDoc(std::move(doc)) {}

BXMLNode::BXMLNode(const BXMLNode& other)
    : m_pNode(other.m_pNode), m_pParentDoc(other.m_pParentDoc) {}

BXMLNode::~BXMLNode() = default;

BXMLNode& BXMLNode::operator=(const BXMLNode& other) {
  if (this != &other) m_pNode = other.m_pNode;
  return *this;
}

// A null pointer leaves this handle unchanged; it does not empty it.
BXMLNode& BXMLNode::operator=(const BXMLNode* other) {
  if (other && other != this) m_pNode = other->m_pNode;
  return *this;
}

dom::NodePtr BXMLNode::GetNodePtr() const { return m_pNode; }

void BXMLNode::SetNodePtr(dom::NodePtr node) { m_pNode = std::move(node); }

void BXMLNode::SetParentDoc(dom::DocPtr doc) { m_pParentDoc = std::move(doc); }

void BXMLNode::AddEndSimble(std::string& s) {
  if (!s.empty() && !vx::gbk::ends_with_char(s, '/')) s += '/';
}

// Uses the two setters rather than assignment, because operator= copies the node alone and the
// target would keep its former document, or none.
void BXMLNode::fill(BXMLNode* node, const dom::NodePtr& found) const {
  node->SetNodePtr(found);
  node->SetParentDoc(m_pParentDoc);
}

// ---- text -------------------------------------------------------------------------------

int BXMLNode::GetNodeName(std::string& out) {
  // Tested before the try block, so an empty handle leaves out untouched, while a DOM error below
  // clears it.
  if (!m_pNode) return 0;
  try {
    out = dom::get_text(m_pNode);
    return 1;
  } catch (...) {
    out.clear();
    return 0;
  }
}

int BXMLNode::GetNodeName(long& out) {
  // The text goes into a local first, so a failed read, which clears its own output, cannot
  // disturb the caller's number.
  std::string text;
  if (!m_pNode || !GetNodeName(text)) return 0;
  out = vx::xml::parse_decimal(text);
  return 1;
}

int BXMLNode::GetNodeName(int& out) {
  std::string text;
  if (!m_pNode || !GetNodeName(text)) return 0;
  out = vx::xml::parse_decimal_int(text);
  return 1;
}

int BXMLNode::GetNodeName(short& out) {
  int value = 0;
  if (!GetNodeName(value)) return 0;
  // Values beyond 16 bits wrap: 70000 is stored as 4464 (70000 - 65536).
  out = static_cast<short>(value);
  return 1;
}

int BXMLNode::SetNodeName(const char* text) {
  if (!m_pNode) return 0;
  try {
    dom::set_text(m_pNode, text ? text : "");
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::SetNodeName(long value) {
  // The number types all end here as long, so one formatter decides how numbers look in the
  // document.
  return SetNodeName(vx::xml::format_decimal(value).c_str());
}

int BXMLNode::SetNodeName(int value) { return SetNodeName(static_cast<long>(value)); }

int BXMLNode::SetNodeName(short value) { return SetNodeName(static_cast<long>(value)); }

// ---- children ---------------------------------------------------------------------------

int BXMLNode::HasChildren() {
  try {
    return has_element_child(m_pNode) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::GetChildren(BXMLNodes* nodes) {
  if (!nodes) return 0;
  try {
    nodes->SetNodeList(dom::child_nodes(m_pNode));
    nodes->SetParentDoc(m_pParentDoc);
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::GetChild(const char* name, BXMLNode* node, int create) {
  if (!name || !node) return 0;
  try {
    // Here name is run as a query, so a path such as "Views/View" can find a deeper node.
    dom::NodePtr found = dom::select_single_node(m_pNode, name);
    if (!found) {
      if (!create) return 0;
      // For creation the same text serves as a tag name. A path that found nothing is no valid
      // element name, so createElement raises an error and the result is 0; with create set, pass
      // a plain name.
      found =
          dom::append_child(m_pNode, dom::element_node(dom::create_element(m_pParentDoc, name)));
      if (!found) return 0;
    }
    fill(node, found);
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::FindChild(const char* name, BXMLNode* node) {
  if (!name || !node) return 0;
  return find_one(name, node);
}

// Shared by the AddChild forms that take a name. The element is created by the document and
// belongs to no parent until it is appended, and the handle is filled from the node that the
// append returned.
int BXMLNode::add_element(const char* name, BXMLNode* node) noexcept {
  if (!name) return 0;
  try {
    dom::NodePtr appended =
        dom::append_child(m_pNode, dom::element_node(dom::create_element(m_pParentDoc, name)));
    if (!appended) return 0;
    if (node) fill(node, appended);
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::AddChild(const char* name, BXMLNode* node) { return add_element(name, node); }

int BXMLNode::AddChild(const char* name, const char* text, BXMLNode* node) {
  // A local handle receives the new element, so the text can be set even when node is null, or
  // when node is this very handle and fill has just redirected it.
  BXMLNode created;
  if (!add_element(name, &created)) return 0;
  if (node) fill(node, created.m_pNode);
  if (text) created.SetNodeName(text);  // its result does not count
  return 1;
}

int BXMLNode::AddChild(const char* name, long value, BXMLNode* node) {
  return AddChild(name, vx::xml::format_decimal(value).c_str(), node);
}

int BXMLNode::AddChild(const char* name, int value, BXMLNode* node) {
  return AddChild(name, static_cast<long>(value), node);
}

int BXMLNode::AddChild(const char* name, short value, BXMLNode* node) {
  return AddChild(name, static_cast<long>(value), node);
}

// Unlike the forms that take a name, this one requires node and refuses a null before anything is
// appended.
int BXMLNode::AddChild(dom::ElementPtr element, BXMLNode* node) {
  if (!node) return 0;
  try {
    dom::NodePtr appended = dom::append_child(m_pNode, dom::element_node(element));
    if (!appended) return 0;
    fill(node, appended);
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::RemoveChild(BXMLNode* child) {
  if (!child) return 0;
  try {
    dom::remove_child(m_pNode, child->m_pNode);
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::RemoveAllChildren() {
  try {
    // A node without element children returns here with its text and comments untouched.
    if (!has_element_child(m_pNode)) return 1;
    dom::NodeListPtr children = dom::child_nodes(m_pNode);
    // Each pass removes at least the child at position 0, so the loop ends. Example with elements
    // A B C D: the first pass removes A and then C, because after A has gone position 1 holds C;
    // the second removes B, the third D.
    while (has_element_child(m_pNode)) {
      for (long i = 0; i < dom::get_length(children); ++i) {
        dom::remove_child(m_pNode, dom::get_item(children, i));
      }
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

// ---- attribute values ---------------------------------------------------------------------

int BXMLNode::GetAttributeVal(const char* name, std::string& out) {
  if (!name || !m_pNode) return 0;
  try {
    // Read into a local and moved out only on success, which is what keeps out unchanged when the
    // attribute is missing.
    std::string value;
    if (!dom::get_attribute(m_pNode, name, &value)) return 0;
    out = std::move(value);
    return 1;
  } catch (...) {
    return 0;
  }
}

std::string BXMLNode::GetAttributeVal(const char* name) {
  std::string value;
  if (!GetAttributeVal(name, value)) return std::string();
  return value;
}

int BXMLNode::GetAttributeVal(const char* name, long& out) {
  std::string text;
  if (!GetAttributeVal(name, text)) return 0;
  out = vx::xml::parse_decimal(text);
  return 1;
}

int BXMLNode::GetAttributeVal(const char* name, int& out) {
  std::string text;
  if (!GetAttributeVal(name, text)) return 0;
  out = vx::xml::parse_decimal_int(text);
  return 1;
}

int BXMLNode::GetAttributeVal(const char* name, short& out) {
  std::string text;
  if (!GetAttributeVal(name, text)) {
    // Clears out on failure, unlike the long and int forms, so a default that the caller put there
    // beforehand does not survive.
    out = 0;
    return 0;
  }
  out = static_cast<short>(vx::xml::parse_decimal_int(text));
  return 1;
}

// A null value is refused here, whereas SetNodeName takes a null as empty text. Pass "" to store
// an empty attribute.
int BXMLNode::SetAttributeVal(const char* name, const char* value) {
  if (!name || !value) return 0;
  std::string stored = normalised(value);
  try {
    dom::set_attribute(dom::as_element(m_pNode), name, stored);
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::SetAttributeVal(const char* name, long value) {
  return SetAttributeVal(name, vx::xml::format_decimal(value).c_str());
}

int BXMLNode::SetAttributeVal(const char* name, int value) {
  return SetAttributeVal(name, static_cast<long>(value));
}

int BXMLNode::SetAttributeVal(const char* name, short value) {
  return SetAttributeVal(name, static_cast<long>(value));
}

// ---- records ----------------------------------------------------------------------------

int BXMLNode::AddAttribute(const char* elem, BXMLNode* node) {
  if (!elem || !node) return 0;
  try {
    // The argument is an element pointer, so this picks the protected AddChild, which appends the
    // finished element and fills node.
    return AddChild(dom::create_element(m_pParentDoc, elem), node);
  } catch (...) {
    return 0;
  }
}

int BXMLNode::AddAttribute(const char* elem, std::list<BAttrAndVal>* list) {
  if (!elem || !list) return 0;
  BXMLNode record;
  if (!AddAttribute(elem, &record)) return 0;
  for (BAttrAndVal& pair : *list) {
    // Changes the caller's list itself. SetAttributeVal normalises its own copy once more, which
    // finds nothing left to change.
    BXML::ExcludeSimble1(pair.strVal);
    BXML::ExcludeSimble2(pair.strVal);
    record.SetAttributeVal(pair.strAttr.c_str(), pair.strVal.c_str());
  }
  return 1;
}

// No match and a query that the DOM rejects both give 0, and node keeps what it had in either
// case.
int BXMLNode::find_one(const std::string& query, BXMLNode* node) noexcept {
  try {
    dom::NodePtr found = dom::select_single_node(m_pNode, query);
    if (!found) return 0;
    if (node) fill(node, found);
    return 1;
  } catch (...) {
    return 0;
  }
}

// A query that matches nothing still gives 1 and fills nodes with an empty list, so callers must
// look at the count. With nodes null the query still runs, and the result tells only whether it
// could.
int BXMLNode::find_all(const std::string& query, BXMLNodes* nodes) noexcept {
  try {
    dom::NodeListPtr found = dom::select_nodes(m_pNode, query);
    if (nodes) {
      nodes->SetNodeList(found);
      nodes->SetParentDoc(m_pParentDoc);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int BXMLNode::FindAttribute(const char* elem, const char* attr, const char* value, BXMLNode* node) {
  if (!elem || !attr) return 0;
  // MakeSearchPath2 treats the value as SetAttributeVal treats a stored one, so a search for "a\b"
  // finds the attribute saved from "a\b", which the document holds as "a/b". Example query:
  // View[@Name='RPG'].
  return find_one(BXML::MakeSearchPath2(elem, attr, value ? value : ""), node);
}

int BXMLNode::FindAttribute(const char* elem, const char* attr, const char* value,
                            BXMLNodes* nodes) {
  if (!elem || !attr) return 0;
  return find_all(BXML::MakeSearchPath2(elem, attr, value ? value : ""), nodes);
}

int BXMLNode::FindAttribute(BCondition* cond, BXMLNode* node) {
  if (!cond) return 0;
  return find_one(cond->GetCondion(), node);
}

int BXMLNode::FindAttribute(BCondition* cond, BXMLNodes* nodes) {
  if (!cond) return 0;
  return find_all(cond->GetCondion(), nodes);
}

int BXMLNode::DelAttribute(BXMLNode* child) { return RemoveChild(child); }

// Finding no record counts as success and gives 1.
int BXMLNode::delete_all(const std::string& query) noexcept {
  BXMLNodes found;
  if (!find_all(query, &found)) return 0;
  int result = 1;
  for (long i = 0; i < found.GetNodeCounts(); ++i) {
    BXMLNode record;
    // One failed removal sets the result to 0 for good, but the loop goes on to the remaining
    // records.
    if (found.GetItem(i, &record) && !DelAttribute(&record)) result = 0;
  }
  return result;
}

int BXMLNode::DelAttribute(const char* elem, const char* attr, const char* value) {
  if (!elem || !attr) return 0;
  return delete_all(BXML::MakeSearchPath2(elem, attr, value ? value : ""));
}

int BXMLNode::DelAttribute(BCondition* cond) {
  if (!cond) return 0;
  return delete_all(cond->GetCondion());
}

int BXMLNode::UpdataAttribute(const char* elem, const char* attr, const char* value,
                              BXMLNode* node) {
  // Stricter than FindAttribute, which takes a null value as empty text and a null node as a test.
  // Here the caller needs the handle to make the change, so both are refused.
  if (!elem || !attr || !value || !node) return 0;
  return FindAttribute(elem, attr, value, node);
}

int BXMLNode::UpdataAttribute(BCondition* cond, BXMLNode* node) {
  if (!cond || !node) return 0;
  return FindAttribute(cond, node);
}

int BXMLNode::UpdataAttribute2(const char* elem, const char* attr, const char* value,
                               BXMLNode* node) {
  // Checked before anything is removed: AddAttribute at the end would refuse a null node too, but
  // by then the old record would be gone.
  if (!node) return 0;
  BXMLNode old;
  if (!FindAttribute(elem, attr, value, &old)) return 0;
  if (!DelAttribute(&old)) return 0;
  // The new record carries only the name elem; the old one's attributes are not copied, so the
  // caller sets them through node.
  return AddAttribute(elem, node);
}

int BXMLNode::update_all(const std::string& query, std::list<BAttrAndVal>* list) noexcept {
  BXMLNodes found;
  if (!find_all(query, &found)) return 0;
  for (long i = 0; i < found.GetNodeCounts(); ++i) {
    BXMLNode record;
    if (!found.GetItem(i, &record)) continue;
    // Attributes that the list does not name keep their values. The list is only read here,
    // whereas AddAttribute rewrites its values.
    for (const BAttrAndVal& pair : *list) {
      record.SetAttributeVal(pair.strAttr.c_str(), pair.strVal.c_str());
    }
  }
  return 1;
}

int BXMLNode::UpdataAttributes(const char* elem, const char* attr, const char* value,
                               std::list<BAttrAndVal>* list) {
  if (!list || !elem || !attr) return 0;
  return update_all(BXML::MakeSearchPath2(elem, attr, value ? value : ""), list);
}

int BXMLNode::UpdataAttributes(BCondition* cond, std::list<BAttrAndVal>* list) {
  if (!cond || !list) return 0;
  return update_all(cond->GetCondion(), list);
}

long BXMLNode::GetAttributeCount() {
  // HasChildren turns its own DOM errors into 0, so -1 arises only when GetChildren fails after an
  // element child was seen.
  if (!HasChildren()) return 0;
  BXMLNodes children;
  if (!GetChildren(&children)) return -1;
  return children.GetNodeCounts();
}
