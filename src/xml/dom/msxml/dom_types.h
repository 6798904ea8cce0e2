// The DOM objects of the MSXML 3.0 backend, as the library hands them out: counted references
// to the MSXML interfaces themselves. Include <msxml2.h> to call them.
#pragma once

#include "xml/dom/ref.h"
#include "xml/xml_export.h"

struct IXMLDOMDocument2;
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMElement;

namespace vx::dom {

// Reference counting of the interfaces (AddRef and Release), done inside the library so that
// this header needs no Windows header.
VX_XML_API void com_add_ref(IXMLDOMDocument2* p);
VX_XML_API void com_release(IXMLDOMDocument2* p);
VX_XML_API void com_add_ref(IXMLDOMNode* p);
VX_XML_API void com_release(IXMLDOMNode* p);
VX_XML_API void com_add_ref(IXMLDOMNodeList* p);
VX_XML_API void com_release(IXMLDOMNodeList* p);
VX_XML_API void com_add_ref(IXMLDOMElement* p);
VX_XML_API void com_release(IXMLDOMElement* p);

template <class I>
struct ComRefTraits {
  static void add(I* p) { com_add_ref(p); }
  static void release(I* p) { com_release(p); }
};
template <>
struct RefTraits<IXMLDOMDocument2> : ComRefTraits<IXMLDOMDocument2> {};
template <>
struct RefTraits<IXMLDOMNode> : ComRefTraits<IXMLDOMNode> {};
template <>
struct RefTraits<IXMLDOMNodeList> : ComRefTraits<IXMLDOMNodeList> {};
template <>
struct RefTraits<IXMLDOMElement> : ComRefTraits<IXMLDOMElement> {};

using DocPtr = Ref<IXMLDOMDocument2>;
using NodePtr = Ref<IXMLDOMNode>;
using NodeListPtr = Ref<IXMLDOMNodeList>;
using ElementPtr = Ref<IXMLDOMElement>;

}  // namespace vx::dom
