#include "xml/BXMLNodes.h"

#include <utility>

#include "xml/BXMLNode.h"
#include "xml/dom/dom.h"

namespace dom = vx::dom;

BXMLNodes::BXMLNodes() = default;

BXMLNodes::BXMLNodes(dom::NodeListPtr list, dom::DocPtr doc)
    : m_pNodeList(std::move(list)), m_pParentDoc(std::move(doc)) {}

BXMLNodes::BXMLNodes(const BXMLNodes& other)
    : m_pNodeList(other.m_pNodeList), m_pParentDoc(other.m_pParentDoc) {}

BXMLNodes::~BXMLNodes() = default;

BXMLNodes& BXMLNodes::operator=(const BXMLNodes& other) {
  m_pNodeList = other.m_pNodeList;
  m_pParentDoc = other.m_pParentDoc;
  return *this;
}

void BXMLNodes::SetNodeList(dom::NodeListPtr list) { m_pNodeList = std::move(list); }

void BXMLNodes::SetParentDoc(dom::DocPtr doc) { m_pParentDoc = std::move(doc); }

dom::NodeListPtr BXMLNodes::GetNodeListPtr() const { return m_pNodeList; }

std::int32_t BXMLNodes::try_get_item_counts(long* count) const noexcept {
  try {
    *count = dom::get_length(m_pNodeList);
    return dom::hr::kOk;
  } catch (const dom::DomError& e) {
    return e.code();
  } catch (...) {
    return dom::hr::kOutOfMemory;
  }
}

long BXMLNodes::GetNodeCounts() const {
  try {
    long count = 0;
    // The length is read again at every step: the list may be a live child list.
    for (long i = 0; i < dom::get_length(m_pNodeList); ++i) {
      dom::NodePtr item = dom::get_item(m_pNodeList, i);
      if (item && dom::get_node_type(item) == dom::node_type::kElement) ++count;
    }
    return count;
  } catch (...) {
    return -1;
  }
}

int BXMLNodes::GetItem(long index, BXMLNode* node) const {
  if (!node) return 0;
  try {
    long seen = 0;
    for (long i = 0; i < dom::get_length(m_pNodeList); ++i) {
      dom::NodePtr item = dom::get_item(m_pNodeList, i);
      if (!item || dom::get_node_type(item) != dom::node_type::kElement) continue;
      if (seen == index) {
        node->SetNodePtr(item);
        node->SetParentDoc(m_pParentDoc);
        return 1;
      }
      ++seen;
    }
    return 0;
  } catch (...) {
    return 0;
  }
}
