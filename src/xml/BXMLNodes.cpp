#include "xml/BXMLNodes.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "xml/BXMLNode.h"
#include "xml/dom/dom.h"

namespace dom = vx::dom;

namespace {

// Where a handle's last GetItem found its element: a walk in index order goes on from there
// instead of counting from the start. The class's layout is that of the exported library, so
// the cursors live beside the handles, one per handle, from its first GetItem to its
// destruction or a new list. A cursor is trusted only for the list it was made on, with the
// same length and the same content stamp.
struct Cursor {
  const void* list = nullptr;
  std::uint64_t stamp = 0;
  long length = 0;
  long index = 0;     // among the element items
  long position = 0;  // in the list
};

class Cursors {
 public:
  bool find(const BXMLNodes* handle, Cursor* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = cursors_.find(handle);
    if (it == cursors_.end()) return false;
    *out = it->second;
    return true;
  }
  void store(const BXMLNodes* handle, const Cursor& cursor) {
    std::lock_guard<std::mutex> lock(mutex_);
    cursors_[handle] = cursor;
  }
  void forget(const BXMLNodes* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    cursors_.erase(handle);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<const BXMLNodes*, Cursor> cursors_;
};

// Never destroyed: handles with static storage may go after this module's other statics.
Cursors& cursors() {
  static Cursors* const all = new Cursors();
  return *all;
}

bool is_element(const dom::NodePtr& item) {
  return item && dom::get_node_type(item) == dom::node_type::kElement;
}

}  // namespace

BXMLNodes::BXMLNodes() = default;

BXMLNodes::BXMLNodes(dom::NodeListPtr list, dom::DocPtr doc)
    : m_pNodeList(std::move(list)), m_pParentDoc(std::move(doc)) {}

BXMLNodes::BXMLNodes(const BXMLNodes& other)
    : m_pNodeList(other.m_pNodeList), m_pParentDoc(other.m_pParentDoc) {}

BXMLNodes::~BXMLNodes() { cursors().forget(this); }

BXMLNodes& BXMLNodes::operator=(const BXMLNodes& other) {
  if (m_pNodeList != other.m_pNodeList) cursors().forget(this);
  m_pNodeList = other.m_pNodeList;
  m_pParentDoc = other.m_pParentDoc;
  return *this;
}

void BXMLNodes::SetNodeList(dom::NodeListPtr list) {
  if (m_pNodeList != list) cursors().forget(this);
  m_pNodeList = std::move(list);
}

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
    // Nothing can change the list during one call, so its length is read once.
    const long length = dom::get_length(m_pNodeList);
    const std::uint64_t stamp = dom::list_stamp(m_pNodeList);
    if (index < 0) return 0;
    long seen = 0;
    long position = 0;
    Cursor cursor;
    if (cursors().find(this, &cursor) && cursor.list == m_pNodeList.get() &&
        cursor.stamp == stamp && cursor.length == length) {
      if (index >= cursor.index) {
        seen = cursor.index;
        position = cursor.position;
      } else if (cursor.index - index < index) {
        // Nearer the last element than the start: step back from there.
        seen = cursor.index;
        position = cursor.position;
        while (seen > index && --position >= 0) {
          if (is_element(dom::get_item(m_pNodeList, position))) --seen;
        }
        if (position < 0) seen = position = 0;
      }
    }
    for (; position < length; ++position) {
      dom::NodePtr item = dom::get_item(m_pNodeList, position);
      if (!is_element(item)) continue;
      if (seen == index) {
        cursors().store(this, Cursor{m_pNodeList.get(), stamp, length, index, position});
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
