// The DOM adapter on libxml2 (XPath 1.0), with the behaviour of the MSXML DOM that the library
// relies on: counted node objects that keep their document alive, removed nodes that live on
// while something refers into them, a live child-node list, synchronous loads that leave the
// document empty when they fail, white space dropped on load unless it is to be kept, and the
// file's declared encoding used for saving. Files are read and written through the file port,
// so paths follow the Windows rules of the rest of the system. "GB2312" is read and written as
// GBK (code page 936), as Windows does.
#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "xml/dom/dom.h"
#include "xml/dom/prolog.h"

namespace vx::dom {
namespace {

const xmlChar* xml(const std::string& utf8) {
  return reinterpret_cast<const xmlChar*>(utf8.c_str());
}

void silent_structured(void*, xmlErrorPtr) {}
void silent_generic(void*, const char*, ...) {}

void init_library() {
  static const bool done = [] {
    xmlInitParser();
    // libxml2's own GB2312 table rejects the characters that only GBK has (淺 is 9C 5C);
    // Windows reads and writes "gb2312" as code page 936.
    xmlAddEncodingAlias("GBK", "GB2312");
    return true;
  }();
  (void)done;
}

// Result codes of failed file operations, as HRESULT_FROM_WIN32 makes them.
std::int32_t from_win32(long error) {
  return static_cast<std::int32_t>(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

std::string gbk_of(const xmlChar* utf8) {
  return utf8 ? text::from_utf8(reinterpret_cast<const char*>(utf8)) : std::string();
}

// The node's text and its descendants' as libxml2 gives it, in GBK.
std::string content_of(const xmlNode* node) {
  xmlChar* raw = xmlNodeGetContent(node);
  std::string out = gbk_of(raw);
  xmlFree(raw);
  return out;
}

xmlNodePtr top_of(xmlNodePtr n) {
  while (n->parent) n = n->parent;
  return n;
}

bool is_container(const xmlNode* n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ||
         n->type == XML_HTML_DOCUMENT_NODE;
}

// Node kinds that may be moved into or out of a container.
bool is_movable(const xmlNode* n) {
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_PI_NODE:
    case XML_COMMENT_NODE:
      return true;
    default:
      return false;
  }
}

void free_subtree(xmlNodePtr n) {
  if (n->type == XML_ATTRIBUTE_NODE) {
    xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
  } else {
    xmlFreeNode(n);
  }
}

void link_last(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->next = nullptr;
  child->prev = parent->last;
  if (parent->last) {
    parent->last->next = child;
  } else {
    parent->children = child;
  }
  parent->last = child;
}

// Drops the text nodes made of white space only, except under xml:space="preserve".
void drop_blank_text(xmlNodePtr parent) {
  xmlNodePtr child = parent->children;
  while (child) {
    xmlNodePtr next = child->next;
    if (child->type == XML_TEXT_NODE && xmlIsBlankNode(child) &&
        xmlNodeGetSpacePreserve(parent) != 1) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_ELEMENT_NODE) {
      drop_blank_text(child);
    }
    child = next;
  }
}

// The encoding named by the declaration at the start of a text, empty when there is none.
std::string declared_encoding(const std::string& text) {
  if (text.compare(0, 5, "<?xml") != 0) return {};
  std::size_t end = text.find("?>");
  std::size_t key = text.find("encoding", 5);
  if (end == std::string::npos || key == std::string::npos || key > end) return {};
  std::size_t i = key + 8;
  auto skip = [&] {
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
      ++i;
  };
  skip();
  if (i >= end || text[i] != '=') return {};
  ++i;
  skip();
  if (i >= end || (text[i] != '"' && text[i] != '\'')) return {};
  std::size_t close = text.find(text[i], i + 1);
  if (close == std::string::npos || close > end) return {};
  return text.substr(i + 1, close - i - 1);
}

std::string trimmed_message(const char* message) {
  std::string out = message ? message : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return text::from_utf8(out);
}

std::string file_error_reason(long error) {
  switch (error) {
    case err::kFileNotFound:
      return "The system cannot find the file specified.";
    case err::kPathNotFound:
      return "The system cannot find the path specified.";
    case err::kAccessDenied:
      return "Access is denied.";
    default:
      return "The file cannot be read (system error " + std::to_string(error) + ").";
  }
}

}  // namespace

// The libxml2 documents of one DOM document: the current one, the ones it replaced, and the
// subtrees that are not (or no longer) in a document's tree. Node objects register the libxml2
// nodes they refer to. Anything outside the current document (a removed subtree, a replaced
// document) is freed as soon as no node object refers into it, and the rest when the last
// reference goes. Every libxml2 node is therefore freed exactly once.
class Tree {
 public:
  explicit Tree(xmlDocPtr doc) : doc_(doc) {}
  ~Tree() {
    // Subtrees first: they may still name a replaced document as theirs.
    for (xmlNodePtr root : loose_) {
      if (!is_document(root)) free_subtree(root);
    }
    for (xmlNodePtr root : loose_) {
      if (is_document(root)) xmlFreeDoc(reinterpret_cast<xmlDocPtr>(root));
    }
    xmlFreeDoc(doc_);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  xmlDocPtr doc() const { return doc_; }
  xmlNodePtr doc_node() const { return reinterpret_cast<xmlNodePtr>(doc_); }
  // Changes with every change of structure, so that cached list positions can be trusted.
  std::uint64_t generation() const { return generation_; }

  // New content: the old document lives on while nodes refer into it.
  void replace(xmlDocPtr doc) {
    xmlNodePtr old = doc_node();
    doc_ = doc;
    add_loose(old);
  }

  void hold(xmlNodePtr n) { ++held_[n]; }
  void drop(xmlNodePtr n) {
    auto it = held_.find(n);
    if (it == held_.end()) return;
    if (--it->second == 0) held_.erase(it);
    collect(top_of(n));
  }

  // A node that has just left a document's tree (or was made outside it).
  void add_loose(xmlNodePtr root) {
    ++generation_;
    loose_.insert(root);
    collect(root);
  }

  // Moves child (from anywhere) to the end of parent's children.
  void append(xmlNodePtr parent, xmlNodePtr child) {
    ++generation_;
    xmlNodePtr old_top = top_of(child);
    if (child->parent) {
      xmlUnlinkNode(child);
    } else {
      loose_.erase(child);
    }
    if (child->doc != parent->doc) xmlSetTreeDoc(child, parent->doc);
    link_last(parent, child);
    if (old_top != child) collect(old_top);
  }

  void remove(xmlNodePtr child) {
    xmlUnlinkNode(child);
    add_loose(child);
  }

 private:
  static bool is_document(const xmlNode* n) {
    return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE;
  }

  // Frees what lies outside the current document once no node object refers into it.
  void collect(xmlNodePtr root) {
    if (!loose_.count(root)) return;
    for (const auto& entry : held_) {
      if (top_of(entry.first) == root) return;
    }
    loose_.erase(root);
    ++generation_;
    if (is_document(root)) {
      xmlDocPtr gone = reinterpret_cast<xmlDocPtr>(root);
      // Subtrees removed from it live on: they become the current document's.
      for (xmlNodePtr other : loose_) {
        if (!is_document(other) && other->doc == gone) xmlSetTreeDoc(other, doc_);
      }
      xmlFreeDoc(gone);
    } else {
      free_subtree(root);
    }
  }

  xmlDocPtr doc_;
  std::unordered_map<xmlNodePtr, std::size_t> held_;
  std::unordered_set<xmlNodePtr> loose_;
  std::uint64_t generation_ = 0;
};

class Document {
 public:
  std::size_t refs = 0;
  std::shared_ptr<Tree> tree;  // for the document's whole life
  bool preserve_white_space = false;
  bool validate_on_parse = true;
  // The reason of the last failed load, empty after a successful one, and its line (0: none).
  std::string error_reason;
  long error_line = 0;
};

class Node {
 public:
  Node(std::shared_ptr<Tree> t, xmlNodePtr n) : tree(std::move(t)), node(n) { tree->hold(node); }
  ~Node() { tree->drop(node); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  std::size_t refs = 0;
  std::shared_ptr<Tree> tree;
  xmlNodePtr node;
};

class NodeList {
 public:
  std::size_t refs = 0;
  // A selection: the matches as they were when it ran.
  std::vector<NodePtr> items;
  // A child-node list: the children of parent as they are now.
  NodePtr parent;
  bool live = false;
  // The last position read from a live list, valid while the tree's generation is unchanged.
  long cursor_index = -1;
  xmlNodePtr cursor_node = nullptr;
  std::uint64_t cursor_generation = 0;
  // The live list's length, valid while the tree's generation is unchanged.
  long length = -1;
  std::uint64_t length_generation = 0;
};

void add_ref(Document* p) { ++p->refs; }
void release(Document* p) {
  if (--p->refs == 0) std::unique_ptr<Document> gone(p);
}
void add_ref(Node* p) { ++p->refs; }
void release(Node* p) {
  if (--p->refs == 0) std::unique_ptr<Node> gone(p);
}
void add_ref(NodeList* p) { ++p->refs; }
void release(NodeList* p) {
  if (--p->refs == 0) std::unique_ptr<NodeList> gone(p);
}

namespace {

template <class P>
void need(const P& p) {
  if (!p) throw DomError(hr::kPointer);
}

NodePtr wrap(const std::shared_ptr<Tree>& tree, xmlNodePtr n) {
  if (!n) return NodePtr();
  return NodePtr(std::make_unique<Node>(tree, n).release());
}

NodeListPtr new_list() { return NodeListPtr(std::make_unique<NodeList>().release()); }

// Moves with every document made, loaded or changed through this adapter.
std::atomic<std::uint64_t> g_changes{0};
void changed() { g_changes.fetch_add(1, std::memory_order_relaxed); }

xmlDocPtr empty_doc() {
  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!doc) throw DomError(hr::kOutOfMemory);
  return doc;
}

void fail_load(Document& d, std::string reason, long line = 0) {
  changed();
  d.tree->replace(empty_doc());
  d.error_reason = std::move(reason);
  d.error_line = line;
}

constexpr char kDtdRefused[] = "DTD is prohibited.";

// The parse of a document whose DTD may declare no entity and name no external subset: it
// stops at the first declaration of either, before anything declared is read or expanded.
void refuse(void* ctx) {
  auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  *static_cast<bool*>(ctxt->_private) = true;
  xmlStopParser(ctxt);
}

// Called when the parser meets a document type declaration, before it reads its internal
// subset.
void refuse_external_subset(void* ctx, const xmlChar* name, const xmlChar* public_id,
                            const xmlChar* system_id) {
  if (public_id || system_id) return refuse(ctx);
  xmlSAX2InternalSubset(ctx, name, public_id, system_id);
}

void refuse_entity(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  refuse(ctx);
}

void refuse_unparsed_entity(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*,
                            const xmlChar*) {
  refuse(ctx);
}

// Parses bytes into the document. `declared` names the encoding to save in when the bytes
// are already UTF-8 (a text given to load_xml); it is empty for a file's bytes, whose own
// declaration decides how they are read.
bool parse_into(Document& d, const std::string& bytes, bool from_text, const std::string& declared,
                bool refuse_dtd = false) {
  init_library();
  changed();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    fail_load(d, "The document is too large.");
    return false;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw DomError(hr::kOutOfMemory);
  bool refused = false;
  if (refuse_dtd) {
    ctxt->_private = &refused;
    ctxt->sax->internalSubset = refuse_external_subset;
    ctxt->sax->entityDecl = refuse_entity;
    ctxt->sax->unparsedEntityDecl = refuse_unparsed_entity;
  }
  int options = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (from_text) options |= XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    from_text ? "UTF-8" : nullptr, options);
  if (refused) {
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    fail_load(d, kDtdRefused);
    return false;
  }
  if (!doc || !ctxt->wellFormed) {
    xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
    std::string reason =
        e && e->message ? trimmed_message(e->message) : "The document is not well formed.";
    const long line = e ? e->line : 0;
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    fail_load(d, reason, line);
    return false;
  }
  xmlFreeParserCtxt(ctxt);
  // Validation uses the internal subset only: external definitions are never fetched.
  xmlDtdPtr dtd = doc->intSubset;
  if (d.validate_on_parse && dtd && dtd->children && !dtd->ExternalID && !dtd->SystemID) {
    xmlValidCtxtPtr valid = xmlNewValidCtxt();
    if (!valid) {
      xmlFreeDoc(doc);
      throw DomError(hr::kOutOfMemory);
    }
    valid->error = silent_generic;
    valid->warning = silent_generic;
    xmlResetLastError();
    int ok = xmlValidateDocument(valid, doc);
    xmlFreeValidCtxt(valid);
    if (!ok) {
      xmlErrorPtr e = xmlGetLastError();
      std::string reason =
          e && e->message ? trimmed_message(e->message) : "The document is not valid.";
      xmlFreeDoc(doc);
      fail_load(d, reason);
      return false;
    }
  }
  if (!d.preserve_white_space) drop_blank_text(reinterpret_cast<xmlNodePtr>(doc));
  if (from_text) {
    if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = declared.empty() ? nullptr : xmlStrdup(xml(declared));
  }
  d.tree->replace(doc);
  d.error_reason.clear();
  d.error_line = 0;
  return true;
}

// Runs an XPath expression at a node; the matches in document order.
std::vector<xmlNodePtr> evaluate(const Node& context, const std::string& query) {
  init_library();
  // The context node's own document: a node of a replaced document selects in that one.
  xmlDocPtr doc = context.node->doc ? context.node->doc : context.tree->doc();
  xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
  if (!ctx) throw DomError(hr::kOutOfMemory);
  ctx->node = context.node;
  ctx->error = silent_structured;
  std::string expression = text::to_utf8(query);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(xml(expression), ctx);
  xmlXPathFreeContext(ctx);
  if (!result) throw DomError(hr::kFail);
  if (result->type != XPATH_NODESET) {
    xmlXPathFreeObject(result);
    throw DomError(hr::kFail);
  }
  std::vector<xmlNodePtr> found;
  if (xmlNodeSetPtr set = result->nodesetval) {
    xmlXPathNodeSetSort(set);
    for (int i = 0; i < set->nodeNr; ++i) {
      // Namespace nodes are copies that die with the result; they are not handed out.
      if (set->nodeTab[i]->type != XML_NAMESPACE_DECL) found.push_back(set->nodeTab[i]);
    }
  }
  xmlXPathFreeObject(result);
  return found;
}

bool valid_name(const std::string& utf8) {
  return !utf8.empty() && xmlValidateName(xml(utf8), 0) == 0;
}

// The child nodes a node exposes: those of elements and documents.
xmlNodePtr first_child(const xmlNode* n) { return is_container(n) ? n->children : nullptr; }

}  // namespace

DocPtr create_document() {
  init_library();
  changed();
  auto d = std::make_unique<Document>();
  d->tree = std::make_shared<Tree>(empty_doc());
  return DocPtr(d.release());
}

// libxml2 has one kind of document: the library's own, whose XPath selects a child by name as
// any DOM does.
DocPtr create_default_document() { return create_document(); }

bool load(const DocPtr& doc, const std::string& path, bool refuse_dtd) {
  need(doc);
  std::string bytes;
  if (long error = platform().files->read_file(path.c_str(), &bytes)) {
    fail_load(*doc, file_error_reason(error));
    return false;
  }
  return load_bytes(doc, bytes, refuse_dtd);
}

bool load_bytes(const DocPtr& doc, const std::string& bytes, bool refuse_dtd) {
  need(doc);
  // The look MSXML's loads rely on, so that both DOMs take the same files; the parser's own
  // refusal stands behind it.
  if (refuse_dtd && look_at_prolog(bytes) == Prolog::kRefused) {
    fail_load(*doc, kDtdRefused);
    return false;
  }
  return parse_into(*doc, bytes, false, std::string(), refuse_dtd);
}

bool load_xml(const DocPtr& doc, const std::string& text) {
  need(doc);
  // The text is already characters: its declaration's encoding is kept for saving only.
  return parse_into(*doc, text::to_utf8(text), true, declared_encoding(text));
}

void save(const DocPtr& doc, const std::string& path) {
  need(doc);
  init_library();
  xmlDocPtr d = doc->tree->doc();
  const char* encoding = d->encoding ? reinterpret_cast<const char*>(d->encoding) : "UTF-8";
  xmlChar* bytes = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(d, &bytes, &size, encoding, 1);
  if (!bytes || size < 0) {
    xmlFree(bytes);
    throw DomError(hr::kFail);
  }
  std::string contents(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  xmlFree(bytes);
  if (long error = platform().files->write_file(path.c_str(), contents)) {
    throw DomError(from_win32(error));
  }
}

void set_preserve_white_space(const DocPtr& doc, bool on) {
  need(doc);
  doc->preserve_white_space = on;
}

void set_validate_on_parse(const DocPtr& doc, bool on) {
  need(doc);
  doc->validate_on_parse = on;
}

NodePtr document_element(const DocPtr& doc) {
  need(doc);
  return wrap(doc->tree, xmlDocGetRootElement(doc->tree->doc()));
}

NodePtr document_node(const DocPtr& doc) {
  need(doc);
  return wrap(doc->tree, doc->tree->doc_node());
}

ElementPtr create_element(const DocPtr& doc, const std::string& name) {
  need(doc);
  std::string utf8 = text::to_utf8(name);
  if (!valid_name(utf8)) throw DomError(hr::kFail);
  xmlNodePtr element = xmlNewDocNode(doc->tree->doc(), nullptr, xml(utf8), nullptr);
  if (!element) throw DomError(hr::kOutOfMemory);
  NodePtr node = wrap(doc->tree, element);
  doc->tree->add_loose(element);
  return node;
}

bool parse_error_reason(const DocPtr& doc, std::string* reason) {
  need(doc);
  *reason = doc->error_reason;
  return true;
}

long parse_error_line(const DocPtr& doc) {
  need(doc);
  return doc->error_line;
}

NodePtr select_single_node(const NodePtr& context, const std::string& query) {
  need(context);
  std::vector<xmlNodePtr> found = evaluate(*context, query);
  return found.empty() ? NodePtr() : wrap(context->tree, found.front());
}

NodeListPtr select_nodes(const NodePtr& context, const std::string& query) {
  need(context);
  std::vector<xmlNodePtr> found = evaluate(*context, query);
  NodeListPtr list = new_list();
  list->items.reserve(found.size());
  for (xmlNodePtr n : found) list->items.push_back(wrap(context->tree, n));
  return list;
}

NodePtr append_child(const NodePtr& parent, const NodePtr& child) {
  need(parent);
  need(child);
  changed();
  xmlNodePtr p = parent->node;
  xmlNodePtr c = child->node;
  // Both in one document, a container taking a movable node, and never into itself.
  if (parent->tree != child->tree || !is_container(p) || !is_movable(c)) {
    throw DomError(hr::kFail);
  }
  for (xmlNodePtr up = p; up; up = up->parent) {
    if (up == c) throw DomError(hr::kFail);
  }
  if (p->type != XML_ELEMENT_NODE) {
    // A document holds one element at most, and no text.
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
        c->type == XML_ENTITY_REF_NODE) {
      throw DomError(hr::kFail);
    }
    if (c->type == XML_ELEMENT_NODE) {
      xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(p));
      if (root && root != c) throw DomError(hr::kFail);
    }
  }
  parent->tree->append(p, c);
  return child;
}

void remove_child(const NodePtr& parent, const NodePtr& child) {
  need(parent);
  need(child);
  changed();
  xmlNodePtr c = child->node;
  if (parent->tree != child->tree || !is_container(parent->node) || c->parent != parent->node ||
      !is_movable(c)) {
    throw DomError(hr::kInvalidArg);
  }
  parent->tree->remove(c);
}

NodeListPtr child_nodes(const NodePtr& node) {
  need(node);
  NodeListPtr list = new_list();
  list->parent = node;
  list->live = true;
  return list;
}

long get_node_type(const NodePtr& node) {
  need(node);
  switch (node->node->type) {
    case XML_DTD_NODE:
      return 10;
    case XML_HTML_DOCUMENT_NODE:
      return node_type::kDocument;
    default:
      return static_cast<long>(node->node->type);
  }
}

std::string get_node_name(const NodePtr& node) {
  need(node);
  const xmlNode* n = node->node;
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      std::string name = gbk_of(n->name);
      if (n->ns && n->ns->prefix) name = gbk_of(n->ns->prefix) + ":" + name;
      return name;
    }
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
      return "#document";
    default:
      return gbk_of(n->name);
  }
}

std::string get_text(const NodePtr& node) {
  need(node);
  if (node->node->type == XML_DTD_NODE) return {};
  return content_of(node->node);
}

void set_text(const NodePtr& node, const std::string& text) {
  need(node);
  changed();
  xmlNodePtr n = node->node;
  std::string utf8 = text::to_utf8(text);
  switch (n->type) {
    case XML_ELEMENT_NODE: {
      // The children leave (and live on while something refers to them); one text node
      // takes their place.
      while (xmlNodePtr c = n->children) node->tree->remove(c);
      if (!utf8.empty()) {
        xmlNodePtr t = xmlNewDocText(n->doc, xml(utf8));
        if (!t) throw DomError(hr::kOutOfMemory);
        node->tree->append(n, t);
      }
      return;
    }
    case XML_ATTRIBUTE_NODE: {
      xmlAttrPtr a = reinterpret_cast<xmlAttrPtr>(n);
      if (!a->parent || !xmlSetNsProp(a->parent, a->ns, a->name, xml(utf8))) {
        throw DomError(hr::kFail);
      }
      return;
    }
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      xmlNodeSetContent(n, xml(utf8));
      return;
    default:
      throw DomError(hr::kFail);
  }
}

bool get_attribute(const NodePtr& node, const std::string& name, std::string* value) {
  need(node);
  xmlNodePtr n = node->node;
  if (n->type != XML_ELEMENT_NODE) throw DomError(hr::kPointer);  // no attribute map
  std::string utf8 = text::to_utf8(name);
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    std::string qualified = reinterpret_cast<const char*>(a->name);
    if (a->ns && a->ns->prefix) {
      qualified = reinterpret_cast<const char*>(a->ns->prefix) + (":" + qualified);
    }
    if (qualified == utf8) {
      *value = content_of(reinterpret_cast<xmlNodePtr>(a));
      return true;
    }
  }
  // Namespace declarations are attributes in the DOM.
  for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
    std::string qualified =
        ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "xmlns";
    if (qualified == utf8) {
      *value = gbk_of(ns->href);
      return true;
    }
  }
  return false;
}

ElementPtr as_element(const NodePtr& node) {
  need(node);
  if (node->node->type != XML_ELEMENT_NODE) throw DomError(hr::kNoInterface);
  return node;
}

NodePtr element_node(const ElementPtr& element) {
  need(element);
  return element;
}

void set_attribute(const ElementPtr& element, const std::string& name, const std::string& value) {
  need(element);
  changed();
  if (element->node->type != XML_ELEMENT_NODE) throw DomError(hr::kNoInterface);
  std::string key = text::to_utf8(name);
  if (!valid_name(key)) throw DomError(hr::kFail);
  if (!xmlSetProp(element->node, xml(key), xml(text::to_utf8(value)))) throw DomError(hr::kFail);
}

long get_length(const NodeListPtr& list) {
  need(list);
  if (!list->live) return static_cast<long>(list->items.size());
  const std::uint64_t generation = list->parent->tree->generation();
  if (list->length >= 0 && list->length_generation == generation) return list->length;
  long n = 0;
  for (xmlNodePtr c = first_child(list->parent->node); c; c = c->next) ++n;
  list->length = n;
  list->length_generation = generation;
  return n;
}

std::uint64_t change_count() { return g_changes.load(std::memory_order_relaxed); }

std::uint64_t list_stamp(const NodeListPtr& list) {
  need(list);
  return list->live ? list->parent->tree->generation() : 0;
}

NodePtr get_item(const NodeListPtr& list, long index) {
  need(list);
  if (index < 0) return NodePtr();
  if (!list->live) {
    return static_cast<std::size_t>(index) < list->items.size() ? list->items[index] : NodePtr();
  }
  const std::shared_ptr<Tree>& tree = list->parent->tree;
  long i = 0;
  xmlNodePtr c = first_child(list->parent->node);
  // Walking a list position by position, forwards or backwards, starts from the last position
  // read, where that is nearer than the start.
  if (list->cursor_node && list->cursor_generation == tree->generation() &&
      (list->cursor_index <= index || list->cursor_index - index < index)) {
    i = list->cursor_index;
    c = list->cursor_node;
  }
  for (; c && i > index; c = c->prev) --i;
  for (; c && i < index; c = c->next) ++i;
  if (!c) return NodePtr();
  list->cursor_index = index;
  list->cursor_node = c;
  list->cursor_generation = tree->generation();
  return wrap(tree, c);
}

}  // namespace vx::dom
