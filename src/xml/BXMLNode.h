// BXMLNode: a handle on one node of a document, with the document that creates the elements
// added under it.
//
// A handle starts empty and is filled by the document (BXML::GetRoot, the selections), by a list
// (BXMLNodes::GetItem) or by another node (GetChild, FindChild, AddChild, the record finders).
// It owns one reference to its node and one to its document, given back when it goes or is
// refilled; the node stays valid after the BXML it came from is gone. A filled handle gets the
// document of whoever filled it, and passes it on to the handles it fills.
//
// Counting, indexing and the test for children see element children only. GetNodeName and
// SetNodeName read and write the node's text content, not its tag name. The record operations
// (AddAttribute, FindAttribute, DelAttribute, UpdataAttribute...) work on the node's child
// elements; GetAttributeVal and SetAttributeVal on the node's own XML attributes. Stored
// attribute values are normalised: every '\' becomes '/' and trailing blanks go.
//
// Results are 1 for success and 0 for failure; every DOM error is caught and reported so.
#pragma once

#include <list>
#include <string>

#include "BAttrAndVal.h"
#include "dom_types.h"
#include "xml/xml_export.h"

class BXML;
class BXMLNodes;
class BCondition;

class VX_XML_API BXMLNode {
 public:
  // An empty handle: every operation on it gives 0.
  BXMLNode();
  // Holds a reference to node and to its document.
  BXMLNode(vx::dom::NodePtr node, vx::dom::DocPtr doc);
  // Holds the same node and document.
  BXMLNode(const BXMLNode& other);
  ~BXMLNode();
  // Both forms take over the other handle's node only; this handle keeps its own document.
  BXMLNode& operator=(const BXMLNode& other);
  BXMLNode& operator=(const BXMLNode* other);

  // A new reference to the node, owned by the caller; null for an empty handle.
  vx::dom::NodePtr GetNodePtr() const;

  // The node's text (with its descendants'). On a DOM failure out becomes empty and the
  // result is 0; an empty handle gives 0 and leaves out unchanged.
  int GetNodeName(std::string& out);
  // The text read as a decimal integer (0 when no digit comes first); out unchanged on 0.
  int GetNodeName(long& out);
  int GetNodeName(int& out);
  // As int, stored in 16 bits.
  int GetNodeName(short& out);
  // Replaces the node's content by text (a null text empties it).
  int SetNodeName(const char* text);
  int SetNodeName(long value);
  int SetNodeName(int value);
  int SetNodeName(short value);

  // 1 when at least one child is an element.
  int HasChildren();
  // Fills nodes with the live list of all child nodes: a later removal shows in it at once.
  int GetChildren(BXMLNodes* nodes);
  // The first node that name (a path relative to this node) selects; with create, a missing
  // one is made as a new last child element named name.
  int GetChild(const char* name, BXMLNode* node, int create);
  // The first node that name (a path relative to this node) selects.
  int FindChild(const char* name, BXMLNode* node);
  // Appends a new element; node (may be null) is filled with it.
  int AddChild(const char* name, BXMLNode* node);
  // The same, then sets the element's text (a null text leaves it empty).
  int AddChild(const char* name, const char* text, BXMLNode* node);
  int AddChild(const char* name, long value, BXMLNode* node);
  int AddChild(const char* name, int value, BXMLNode* node);
  int AddChild(const char* name, short value, BXMLNode* node);
  // Removes child's node from this node's children; 0 when it is not one of them. The handle
  // child still holds the removed node.
  int RemoveChild(BXMLNode* child);
  // Removes children, pass after pass, until no element child is left. Each pass walks the
  // live child list by position while it shrinks, so it takes every second remaining child;
  // other nodes left behind the last element stay.
  int RemoveAllChildren();

  // The node's own XML attributes. The text forms give 0 and leave out unchanged when the
  // attribute is missing; the number forms read the value's leading decimal integer. The form
  // returning a string gives "" for a missing attribute.
  int GetAttributeVal(const char* name, std::string& out);
  std::string GetAttributeVal(const char* name);
  int GetAttributeVal(const char* name, long& out);
  int GetAttributeVal(const char* name, int& out);
  // As the long form, except that out becomes 0 when the result is 0.
  int GetAttributeVal(const char* name, short& out);
  // Sets (or adds) an attribute to the normalised value; the node must be an element.
  int SetAttributeVal(const char* name, const char* value);
  int SetAttributeVal(const char* name, long value);
  int SetAttributeVal(const char* name, int value);
  int SetAttributeVal(const char* name, short value);

  // Records: child elements of this node carrying their values as attributes.
  // A new, empty record named elem; node is filled with it.
  int AddAttribute(const char* elem, BXMLNode* node);
  // A new record carrying the list's attributes; the list's values are normalised in place.
  int AddAttribute(const char* elem, std::list<BAttrAndVal>* list);
  // The first record (or all records) of MakeSearchPath2(elem, attr, value) under this node: the
  // child elements elem whose attribute attr holds value. A null value counts as the empty text;
  // node (nodes) may be null, the call is then a test. The condition forms run the condition's
  // query relative to this node.
  int FindAttribute(const char* elem, const char* attr, const char* value, BXMLNode* node);
  int FindAttribute(const char* elem, const char* attr, const char* value, BXMLNodes* nodes);
  int FindAttribute(BCondition* cond, BXMLNode* node);
  int FindAttribute(BCondition* cond, BXMLNodes* nodes);
  // Removes one record, or every record the query finds (1 only when every removal worked).
  int DelAttribute(BXMLNode* child);
  int DelAttribute(const char* elem, const char* attr, const char* value);
  int DelAttribute(BCondition* cond);
  // Finds the record to update; the caller changes it through node.
  int UpdataAttribute(const char* elem, const char* attr, const char* value, BXMLNode* node);
  int UpdataAttribute(BCondition* cond, BXMLNode* node);
  // Replaces the first matching record by a new, empty record at the end.
  int UpdataAttribute2(const char* elem, const char* attr, const char* value, BXMLNode* node);
  // Sets the list's attributes on every matching record.
  int UpdataAttributes(const char* elem, const char* attr, const char* value,
                       std::list<BAttrAndVal>* list);
  int UpdataAttributes(BCondition* cond, std::list<BAttrAndVal>* list);
  // The number of element children; -1 on a DOM error.
  long GetAttributeCount();

 protected:
  void SetNodePtr(vx::dom::NodePtr node);
  void SetParentDoc(vx::dom::DocPtr doc);
  // Appends "/" unless s is empty or already ends in one.
  void AddEndSimble(std::string& s);
  // Appends an existing element and fills node (required) with it.
  int AddChild(vx::dom::ElementPtr element, BXMLNode* node);

  vx::dom::NodePtr m_pNode;
  vx::dom::DocPtr m_pParentDoc;

 private:
  friend class BXML;
  friend class BXMLNodes;

  // Fills a handle with a node and this node's document.
  void fill(BXMLNode* node, const vx::dom::NodePtr& found) const;
  int find_one(const std::string& query, BXMLNode* node) noexcept;
  int find_all(const std::string& query, BXMLNodes* nodes) noexcept;
  int delete_all(const std::string& query) noexcept;
  int update_all(const std::string& query, std::list<BAttrAndVal>* list) noexcept;
  int add_element(const char* name, BXMLNode* node) noexcept;
};
