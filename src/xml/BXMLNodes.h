// BXMLNodes: a handle on a list of nodes (a selection's matches, or a node's live child list),
// with the document the nodes belong to. Counting and indexing see element items only, except
// GetItemCounts.
//
// A handle starts empty and is filled by BXML::SelectNodes, BXMLNode::GetChildren or a record
// finder. It owns one reference to the list and one to the document; copies share the list.
// A child list is live: a removal shows in it at once, so walk it with a fresh count each step.
#pragma once

#include <cstdint>

#include "dom_types.h"
#include "xml/dom/dom_error.h"
#include "xml/xml_export.h"

class BXML;
class BXMLNode;

class VX_XML_API BXMLNodes {
 public:
  // An empty handle: counts give -1 (GetItemCounts raises), GetItem gives 0.
  BXMLNodes();
  // Holds a reference to list and to its document.
  BXMLNodes(vx::dom::NodeListPtr list, vx::dom::DocPtr doc);
  BXMLNodes(const BXMLNodes& other);
  ~BXMLNodes();
  BXMLNodes& operator=(const BXMLNodes& other);

  // The length of the list, all node kinds counted; raises the DOM error with no list or when
  // the DOM fails.
  long GetItemCounts() const {
    long count = 0;
    vx::dom::check(try_get_item_counts(&count));
    return count;
  }
  std::int32_t try_get_item_counts(long* count) const noexcept;

  // The number of element items; -1 on a DOM error (no list included).
  long GetNodeCounts() const;
  // Fills node with the element item at index among the element items (from 0), with this
  // list's document. Beyond them (and below 0) the result is 0 and node keeps what it had.
  // Each call counts on from the element the handle's last call found, so a walk in index
  // order (or backwards) costs the same for every item; any index is answered. A child list
  // that changes meanwhile through this library is counted afresh; one changed through the
  // DOM's own interfaces (the pointers of dom_types.h) is seen by a handle given the list
  // again (GetChildren), not by one in the middle of a walk.
  int GetItem(long index, BXMLNode* node) const;

  // A new reference to the list, owned by the caller; null for an empty handle.
  vx::dom::NodeListPtr GetNodeListPtr() const;

 protected:
  void SetNodeList(vx::dom::NodeListPtr list);
  void SetParentDoc(vx::dom::DocPtr doc);

  vx::dom::NodeListPtr m_pNodeList;
  vx::dom::DocPtr m_pParentDoc;

 private:
  friend class BXML;
  friend class BXMLNode;
};
