// The DOM objects of the libxml2 backend, as the library hands them out: counted references
// to the backend's document, node and node-list objects. A node keeps the libxml2 document it
// lives in alive; a node removed from its document is freed once nothing refers into it.
#pragma once

#include "xml/dom/ref.h"

namespace vx::dom {

class Document;
class Node;
class NodeList;

void add_ref(Document* p);
void release(Document* p);
void add_ref(Node* p);
void release(Node* p);
void add_ref(NodeList* p);
void release(NodeList* p);

template <class T>
struct CountedTraits {
  static void add(T* p) { add_ref(p); }
  static void release(T* p) { vx::dom::release(p); }
};
template <>
struct RefTraits<Document> : CountedTraits<Document> {};
template <>
struct RefTraits<Node> : CountedTraits<Node> {};
template <>
struct RefTraits<NodeList> : CountedTraits<NodeList> {};

using DocPtr = Ref<Document>;
using NodePtr = Ref<Node>;
using NodeListPtr = Ref<NodeList>;
// An element is a node natively.
using ElementPtr = Ref<Node>;

}  // namespace vx::dom
