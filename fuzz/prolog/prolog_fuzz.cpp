// The look at a file's prolog that decides whether a reader refusing DTDs hands the file to the
// native DOM, checked against libxml2 reading the same bytes on its own: strictly, without
// network, without substituting entities, and on through errors so that it reads as much of
// the file as any parser might. Whatever the check passes, libxml2 finds in it no entity
// declaration (general or parameter), in its SAX events or in the document's subsets, and no
// external subset (no SYSTEM or PUBLIC identifier).
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/check.h"
#include "xml/dom/prolog.h"

namespace {

struct Seen {
  int entities = 0;
  int external = 0;
};

Seen& seen(void* ctx) { return *static_cast<Seen*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void on_internal_subset(void* ctx, const xmlChar* name, const xmlChar* external_id,
                        const xmlChar* system_id) {
  if (external_id || system_id) ++seen(ctx).external;
  xmlSAX2InternalSubset(ctx, name, external_id, system_id);
}
void on_external_subset(void* ctx, const xmlChar* name, const xmlChar* external_id,
                        const xmlChar* system_id) {
  if (external_id || system_id) ++seen(ctx).external;
  xmlSAX2ExternalSubset(ctx, name, external_id, system_id);
}
void on_entity(void* ctx, const xmlChar* name, int type, const xmlChar* public_id,
               const xmlChar* system_id, xmlChar* content) {
  ++seen(ctx).entities;
  xmlSAX2EntityDecl(ctx, name, type, public_id, system_id, content);
}
void quiet(void*, const char*, ...) {}

bool has_entities(const xmlDtd* dtd) {
  if (!dtd) return false;
  if (dtd->entities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->entities)) > 0) return true;
  if (dtd->pentities && xmlHashSize(static_cast<xmlHashTablePtr>(dtd->pentities)) > 0) return true;
  for (const xmlNode* n = dtd->children; n; n = n->next)
    if (n->type == XML_ENTITY_DECL) return true;
  return false;
}

// What libxml2 finds in the bytes.
Seen libxml2_reading(std::string_view bytes) {
  Seen s;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) vx::fuzz::fail("no parser");
  ctxt->_private = &s;
  ctxt->sax->internalSubset = on_internal_subset;
  ctxt->sax->externalSubset = on_external_subset;
  ctxt->sax->entityDecl = on_entity;
  ctxt->sax->error = quiet;
  ctxt->sax->warning = quiet;
  ctxt->vctxt.error = quiet;
  ctxt->vctxt.warning = quiet;
  const int options = XML_PARSE_NONET | XML_PARSE_RECOVER | XML_PARSE_NOERROR |
                      XML_PARSE_NOWARNING | XML_PARSE_NODICT;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, options);
  if (doc) {
    if (has_entities(doc->intSubset) || has_entities(doc->extSubset)) ++s.entities;
    if (doc->extSubset) ++s.external;
    if (doc->intSubset && (doc->intSubset->ExternalID || doc->intSubset->SystemID)) ++s.external;
    xmlFreeDoc(doc);
  }
  xmlFreeParserCtxt(ctxt);
  return s;
}

void silent_structured(void*, xmlErrorPtr) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  xmlSetStructuredErrorFunc(nullptr, silent_structured);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!vx::dom::prolog_has_no_dtd(bytes)) return 0;
  const Seen s = libxml2_reading(bytes);
  if (s.entities) vx::fuzz::fail("a file passed with an entity declaration");
  if (s.external) vx::fuzz::fail("a file passed with an external subset");
  return 0;
}
