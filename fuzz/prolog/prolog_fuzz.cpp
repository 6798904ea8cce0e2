// The look at a file's prolog that decides whether a reader refusing entities and external
// definitions hands the file to the native DOM, checked against libxml2 reading the same bytes
// on its own: strictly, without network, without substituting entities; the SAX events show
// what it read up to an error, as any strict parser reads it. Whatever the look passes, libxml2
// finds in it no entity declaration (general or parameter), in its SAX events or in the
// document's subsets, and no external subset (no SYSTEM or PUBLIC identifier); what it passes
// as having no DTD has no document type declaration at all. The other way: a plain file
// (printable ASCII, no '%', no encoding named but UTF-8, a blank after "<!DOCTYPE") that
// libxml2 reads as well formed, with a document type declaration of neither kind or none, is
// passed: stored files with an inert DTD are read.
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
  int doctypes = 0;
  int entities = 0;
  int external = 0;
  bool well_formed = false;
};

Seen& seen(void* ctx) { return *static_cast<Seen*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }

void on_internal_subset(void* ctx, const xmlChar* name, const xmlChar* external_id,
                        const xmlChar* system_id) {
  ++seen(ctx).doctypes;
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
// An unparsed entity (one with NDATA) comes by its own event, not by entityDecl.
void on_unparsed_entity(void* ctx, const xmlChar* name, const xmlChar* public_id,
                        const xmlChar* system_id, const xmlChar* notation) {
  ++seen(ctx).entities;
  xmlSAX2UnparsedEntityDecl(ctx, name, public_id, system_id, notation);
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
  ctxt->sax->unparsedEntityDecl = on_unparsed_entity;
  ctxt->sax->error = quiet;
  ctxt->sax->warning = quiet;
  ctxt->vctxt.error = quiet;
  ctxt->vctxt.warning = quiet;
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NODICT;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    nullptr, options);
  s.well_formed = doc && ctxt->wellFormed;
  if (doc) {
    if (doc->intSubset) ++s.doctypes;
    if (has_entities(doc->intSubset) || has_entities(doc->extSubset)) ++s.entities;
    if (doc->extSubset) ++s.external;
    if (doc->intSubset && (doc->intSubset->ExternalID || doc->intSubset->SystemID)) ++s.external;
    xmlFreeDoc(doc);
  }
  xmlFreeParserCtxt(ctxt);
  return s;
}

void silent_structured(void*, xmlErrorPtr) {}

// Printable ASCII and line ends, no parameter-entity reference, and an XML declaration that
// names no encoding or UTF-8.
bool plain(std::string_view bytes) {
  for (char c : bytes) {
    if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\r' && c != '\n') return false;
    if (c == '%') return false;
  }
  // libxml2 reads "<!DOCTYPEa" as well formed; the blank is required.
  for (std::size_t at = bytes.find("<!DOCTYPE"); at != std::string_view::npos;
       at = bytes.find("<!DOCTYPE", at + 1)) {
    const char next = at + 9 < bytes.size() ? bytes[at + 9] : '\0';
    if (next != ' ' && next != '\t' && next != '\r' && next != '\n') return false;
  }
  if (bytes.rfind("<?xml", 0) != 0) return true;
  const std::string_view decl = bytes.substr(0, bytes.find("?>"));
  const std::size_t key = decl.find("encoding");
  if (key == std::string_view::npos) return true;
  const std::size_t open = decl.find_first_of("\"'", key);
  return open != std::string_view::npos &&
         (decl.compare(open + 1, 6, "UTF-8\"") == 0 || decl.compare(open + 1, 6, "UTF-8'") == 0 ||
          decl.compare(open + 1, 6, "utf-8\"") == 0 || decl.compare(open + 1, 6, "utf-8'") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  xmlSetStructuredErrorFunc(nullptr, silent_structured);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vx::dom::Prolog look = vx::dom::look_at_prolog(bytes);
  if (look != vx::dom::Prolog::kRefused) {
    const Seen s = libxml2_reading(bytes);
    if (s.entities) vx::fuzz::fail("a file passed with an entity declaration");
    if (s.external) vx::fuzz::fail("a file passed with an external subset");
    if (look == vx::dom::Prolog::kNoDtd && s.doctypes)
      vx::fuzz::fail("a file passed as without a DTD has one");
  } else if (plain(bytes)) {
    const Seen s = libxml2_reading(bytes);
    if (s.well_formed && !s.entities && !s.external)
      vx::fuzz::fail("a plain file with an inert DTD or none was refused");
  }
  return 0;
}
