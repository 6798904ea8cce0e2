// The DOM adapter on MSXML 3.0: the document class DOMDocument30 through IXMLDOMDocument2,
// loading synchronously and selecting with XPath. Texts cross as BSTRs converted from and to
// the ANSI code page.
#include <windows.h>
// windows.h first: the OLE headers below build on it.
#include <msxml2.h>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/win32/com/com_owners.h"
#include "xml/dom/dom.h"
#include "xml/dom/prolog.h"

namespace vx::dom {
namespace {

// {F5078F32-C551-11D3-89B9-0000F81FE221}: Msxml2.DOMDocument.3.0.
const CLSID kClsidDomDocument30 = {
    0xf5078f32, 0xc551, 0x11d3, {0x89, 0xb9, 0x00, 0x00, 0xf8, 0x1f, 0xe2, 0x21}};
// {F6D90F11-9C73-11D3-B32E-00C04F990BB4}: Msxml2.DOMDocument, the version-independent class.
const CLSID kClsidDomDocument = {
    0xf6d90f11, 0x9c73, 0x11d3, {0xb3, 0x2e, 0x00, 0xc0, 0x4f, 0x99, 0x0b, 0xb4}};
// {2933BF95-7B36-11D2-B20E-00C04F983E60}: IXMLDOMDocument2.
const IID kIidXmlDomDocument2 = {
    0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

void check_hr(HRESULT hr) {
  if (FAILED(hr)) throw DomError(hr);
}

template <class P>
void need(const P& p) {
  if (!p) throw DomError(E_POINTER);
}

// A BSTR of a narrow text, converted from the ANSI code page.
win32::Bstr to_bstr(std::string_view gbk) {
  std::u16string wide = text::to_utf16(gbk);
  win32::Bstr b(std::wstring_view(reinterpret_cast<const wchar_t*>(wide.data()), wide.size()));
  if (!b) throw DomError(E_OUTOFMEMORY);
  return b;
}

// A string variant of a narrow text.
win32::Variant to_variant(std::string_view gbk) { return win32::Variant(to_bstr(gbk)); }

// A BSTR's text in the ANSI code page; empty for a null BSTR.
std::string narrow(BSTR b) {
  if (!b) return {};
  return text::from_utf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
}

IXMLDOMNode* as_node(IXMLDOMDocument2* doc) { return doc; }
IXMLDOMNode* as_node(IXMLDOMElement* element) { return element; }

// Moves with every change made to a document through this adapter: MSXML node lists are live,
// so a position read from one is trusted only while nothing has changed.
std::atomic<std::uint64_t> g_changes{0};
void changed() { g_changes.fetch_add(1, std::memory_order_relaxed); }

// The document's ProhibitDTD property, false when the DOM cannot say (Wine 8 cannot).
bool prohibits_dtd(const DocPtr& doc) {
  win32::Bstr name = to_bstr("ProhibitDTD");
  win32::Variant value;
  if (FAILED(doc->getProperty(name.get(), value.put()))) return false;
  return value->vt == VT_BOOL && value->boolVal != VARIANT_FALSE;
}

// Sets the document's ProhibitDTD property; false when the DOM does not take it.
bool prohibit_dtd(const DocPtr& doc, bool on) {
  win32::Bstr name = to_bstr("ProhibitDTD");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  return SUCCEEDED(doc->setProperty(name.get(), value));
}

// Loads bytes read from a file, as MSXML loads the file itself (its encoding found the same
// way).
bool load_memory(const DocPtr& doc, const std::string& bytes) {
  if (bytes.size() > 0x7FFFFFFFu) throw DomError(E_OUTOFMEMORY);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!array) throw DomError(E_OUTOFMEMORY);
  win32::Variant source;  // owns the array from here on
  source.get()->vt = VT_ARRAY | VT_UI1;
  source.get()->parray = array;
  void* data = nullptr;
  check_hr(SafeArrayAccessData(array, &data));
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  SafeArrayUnaccessData(array);
  VARIANT_BOOL done = VARIANT_FALSE;
  check_hr(doc->load(*source.get(), &done));
  return done == VARIANT_TRUE;
}

// Sets the document's ProhibitDTD for one load, and puts it back as it was when the guard goes.
class ProhibitDtdFor {
 public:
  ProhibitDtdFor(const DocPtr& doc, bool on)
      : doc_(doc), before_(prohibits_dtd(doc)), set_(prohibit_dtd(doc, on)) {}
  ~ProhibitDtdFor() {
    if (set_) prohibit_dtd(doc_, before_);
  }
  ProhibitDtdFor(const ProhibitDtdFor&) = delete;
  ProhibitDtdFor& operator=(const ProhibitDtdFor&) = delete;

 private:
  const DocPtr& doc_;
  bool before_;
  bool set_;
};

}  // namespace

void com_add_ref(IXMLDOMDocument2* p) { p->AddRef(); }
void com_release(IXMLDOMDocument2* p) { p->Release(); }
void com_add_ref(IXMLDOMNode* p) { p->AddRef(); }
void com_release(IXMLDOMNode* p) { p->Release(); }
void com_add_ref(IXMLDOMNodeList* p) { p->AddRef(); }
void com_release(IXMLDOMNodeList* p) { p->Release(); }
void com_add_ref(IXMLDOMElement* p) { p->AddRef(); }
void com_release(IXMLDOMElement* p) { p->Release(); }

// Selections run as XPath 1.0, as on the other DOM (the older classes default to XSL patterns).
void select_with_xpath(const DocPtr& doc) {
  win32::Bstr name = to_bstr("SelectionLanguage");
  win32::Variant language = to_variant("XPath");
  check_hr(doc->setProperty(name.get(), *language.get()));
}

DocPtr create_document() {
  changed();
  DocPtr doc;
  check_hr(CoCreateInstance(kClsidDomDocument30, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument2,
                            reinterpret_cast<void**>(doc.put())));
  need(doc);
  // Open returns with the content in place: the library reads right after loading.
  check_hr(doc->put_async(VARIANT_FALSE));
  select_with_xpath(doc);
  return doc;
}

DocPtr create_default_document() {
  changed();
  win32::ComPtr<IUnknown> object;
  check_hr(
      CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void()));
  need(object);
  // A class served out of process is started before it is used.
  check_hr(OleRun(object.get()));
  win32::ComPtr<IXMLDOMDocument> plain;
  check_hr(object->QueryInterface(IID_IXMLDOMDocument, plain.put_void()));
  need(plain);
  DocPtr doc;
  check_hr(plain->QueryInterface(kIidXmlDomDocument2, reinterpret_cast<void**>(doc.put())));
  need(doc);
  check_hr(doc->put_async(VARIANT_FALSE));
  select_with_xpath(doc);
  return doc;
}

bool load(const DocPtr& doc, const std::string& path, bool refuse_dtd) {
  need(doc);
  changed();
  if (!refuse_dtd) {
    win32::Variant source = to_variant(path);
    VARIANT_BOOL done = VARIANT_FALSE;
    check_hr(doc->load(*source.get(), &done));
    return done == VARIANT_TRUE;
  }
  // The file's bytes are read here, looked at before MSXML sees them, and then loaded from
  // memory: the bytes parsed are the bytes looked at. A file that cannot be read here is not
  // handed to MSXML by its path: MSXML could read it a moment later (a writer that held it has
  // closed it) without anyone looking at its prolog.
  std::string bytes;
  if (platform().files->read_file(path.c_str(), &bytes) != 0) {
    load_xml(doc, std::string());  // emptied as by a failed load
    return false;
  }
  return load_bytes(doc, bytes, true);
}

bool load_bytes(const DocPtr& doc, const std::string& bytes, bool refuse_dtd) {
  need(doc);
  changed();
  if (!refuse_dtd) return load_memory(doc, bytes);
  const Prolog prolog = look_at_prolog(bytes);
  if (prolog == Prolog::kRefused) {
    load_xml(doc, std::string());
    return false;
  }
  // MSXML 3.0 on Windows refuses every DTD itself with ProhibitDTD, an inert one too; Wine 8
  // takes the property and ignores it. So it is set for a file shown to have none, and cleared
  // for one whose DTD the look has shown to be inert.
  ProhibitDtdFor prohibited(doc, prolog == Prolog::kNoDtd);
  return load_memory(doc, bytes);
}

bool load_xml(const DocPtr& doc, const std::string& text) {
  need(doc);
  changed();
  win32::Bstr source = to_bstr(text);
  VARIANT_BOOL done = VARIANT_FALSE;
  check_hr(doc->loadXML(source.get(), &done));
  return done == VARIANT_TRUE;
}

void save(const DocPtr& doc, const std::string& path) {
  need(doc);
  win32::Variant target = to_variant(path);
  check_hr(doc->save(*target.get()));
}

void set_preserve_white_space(const DocPtr& doc, bool on) {
  need(doc);
  check_hr(doc->put_preserveWhiteSpace(on ? VARIANT_TRUE : VARIANT_FALSE));
}

void set_validate_on_parse(const DocPtr& doc, bool on) {
  need(doc);
  check_hr(doc->put_validateOnParse(on ? VARIANT_TRUE : VARIANT_FALSE));
}

NodePtr document_element(const DocPtr& doc) {
  need(doc);
  ElementPtr element;
  check_hr(doc->get_documentElement(element.put()));
  return element ? NodePtr(as_node(element.get())) : NodePtr();
}

NodePtr document_node(const DocPtr& doc) {
  need(doc);
  return NodePtr(as_node(doc.get()));
}

ElementPtr create_element(const DocPtr& doc, const std::string& name) {
  need(doc);
  win32::Bstr tag = to_bstr(name);
  ElementPtr element;
  check_hr(doc->createElement(tag.get(), element.put()));
  need(element);
  return element;
}

bool parse_error_reason(const DocPtr& doc, std::string* reason) {
  need(doc);
  win32::ComPtr<IXMLDOMParseError> error;
  check_hr(doc->get_parseError(error.put()));
  if (!error) return false;
  long code = 0;
  check_hr(error->get_errorCode(&code));
  win32::Bstr text;
  check_hr(error->get_reason(text.put()));
  *reason = narrow(text.get());
  return true;
}

long parse_error_line(const DocPtr& doc) {
  need(doc);
  win32::ComPtr<IXMLDOMParseError> error;
  check_hr(doc->get_parseError(error.put()));
  if (!error) return 0;
  long line = 0;
  check_hr(error->get_line(&line));
  return line > 0 ? line : 0;
}

NodePtr select_single_node(const NodePtr& context, const std::string& query) {
  need(context);
  win32::Bstr expression = to_bstr(query);
  NodePtr found;
  check_hr(context->selectSingleNode(expression.get(), found.put()));
  return found;
}

NodeListPtr select_nodes(const NodePtr& context, const std::string& query) {
  need(context);
  win32::Bstr expression = to_bstr(query);
  NodeListPtr found;
  check_hr(context->selectNodes(expression.get(), found.put()));
  need(found);
  return found;
}

NodePtr append_child(const NodePtr& parent, const NodePtr& child) {
  need(parent);
  need(child);
  changed();
  NodePtr appended;
  check_hr(parent->appendChild(child.get(), appended.put()));
  return appended;
}

void remove_child(const NodePtr& parent, const NodePtr& child) {
  need(parent);
  need(child);
  changed();
  NodePtr removed;
  check_hr(parent->removeChild(child.get(), removed.put()));
}

NodeListPtr child_nodes(const NodePtr& node) {
  need(node);
  NodeListPtr children;
  check_hr(node->get_childNodes(children.put()));
  need(children);
  return children;
}

long get_node_type(const NodePtr& node) {
  need(node);
  DOMNodeType type = NODE_INVALID;
  check_hr(node->get_nodeType(&type));
  return static_cast<long>(type);
}

std::string get_node_name(const NodePtr& node) {
  need(node);
  win32::Bstr name;
  check_hr(node->get_nodeName(name.put()));
  return narrow(name.get());
}

std::string get_text(const NodePtr& node) {
  need(node);
  win32::Bstr text;
  check_hr(node->get_text(text.put()));
  return narrow(text.get());
}

void set_text(const NodePtr& node, const std::string& text) {
  need(node);
  changed();
  // put_text of Wine's MSXML frees the children it replaces even while they are referenced.
  // An element's children therefore leave through removeChild first, which keeps them alive
  // as any removal does; put_text then only adds the text.
  DOMNodeType type = NODE_INVALID;
  check_hr(node->get_nodeType(&type));
  if (type == NODE_ELEMENT) {
    for (;;) {
      NodePtr child;
      check_hr(node->get_firstChild(child.put()));
      if (!child) break;
      NodePtr removed;
      check_hr(node->removeChild(child.get(), removed.put()));
    }
  }
  win32::Bstr value = to_bstr(text);
  check_hr(node->put_text(value.get()));
}

bool get_attribute(const NodePtr& node, const std::string& name, std::string* value) {
  need(node);
  win32::ComPtr<IXMLDOMNamedNodeMap> attributes;
  check_hr(node->get_attributes(attributes.put()));
  need(attributes);
  win32::Bstr key = to_bstr(name);
  NodePtr attribute;
  check_hr(attributes->getNamedItem(key.get(), attribute.put()));
  if (!attribute) return false;
  win32::Variant raw;
  check_hr(attribute->get_nodeValue(raw.put()));
  check_hr(VariantChangeType(raw.get(), raw.get(), 0, VT_BSTR));
  *value = narrow(raw->bstrVal);
  return true;
}

ElementPtr as_element(const NodePtr& node) {
  need(node);
  ElementPtr element;
  check_hr(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.put())));
  need(element);
  return element;
}

NodePtr element_node(const ElementPtr& element) {
  need(element);
  return NodePtr(as_node(element.get()));
}

void set_attribute(const ElementPtr& element, const std::string& name, const std::string& value) {
  need(element);
  changed();
  win32::Bstr key = to_bstr(name);
  win32::Variant text = to_variant(value);
  check_hr(element->setAttribute(key.get(), *text.get()));
}

long get_length(const NodeListPtr& list) {
  need(list);
  long length = 0;
  check_hr(list->get_length(&length));
  return length;
}

NodePtr get_item(const NodeListPtr& list, long index) {
  need(list);
  NodePtr item;
  check_hr(list->get_item(index, item.put()));
  return item;
}

std::uint64_t change_count() { return g_changes.load(std::memory_order_relaxed); }

std::uint64_t list_stamp(const NodeListPtr& list) {
  need(list);
  return g_changes.load(std::memory_order_relaxed);
}

}  // namespace vx::dom
