#include "config/option_reader.h"

#include <string>

#include "config/menu_files.h"
#include "platform/com.h"
#include "platform/platform.h"
#include "platform/ui.h"
#include "xml/dom/dom.h"

namespace vx {
namespace {

constexpr int kReadFailed = -1;

void trace_load(const char* path) {
  UserInterfacePort& ui = *platform().ui;
  ui.debug_output("xmlDoc->load( lpXmlName )");
  ui.debug_output(path);
}

// The reading itself; every DOM reference it takes is given back before it returns, so the
// caller can then undo its COM initialisation.
int read_option(const char* path, const std::string& section, const std::string& key,
                const std::string& attribute, PathBuffer& out, int mode) {
  try {
    dom::DocPtr doc = dom::create_default_document();
    // A file whose DTD was let through declares no entity and names nothing outside: it is read
    // as the menu's other readers read their files, without validation against it (with
    // validation MSXML refuses even a bare DOCTYPE, as its root element is declared nowhere).
    dom::set_validate_on_parse(doc, false);
    trace_load(path);
    // A missing or broken file, and one whose DTD declares entities or names an external subset
    // (refused before anything of it is read), leave a document without a document element,
    // found below.
    dom::load(doc, path, true);
    dom::NodePtr root = dom::document_element(doc);
    if (!root) return kReadFailed;
    dom::NodePtr sectionNode = dom::select_single_node(root, section);
    if (!sectionNode) return 0;
    dom::ElementPtr sectionElement = dom::as_element(sectionNode);
    dom::NodePtr optionNode = dom::select_single_node(dom::element_node(sectionElement), key);
    if (!optionNode) return 0;
    dom::ElementPtr option = dom::as_element(optionNode);

    std::string value;
    if (mode == kOptionAttribute) {
      if (!dom::get_attribute(dom::element_node(option), attribute, &value)) return kReadFailed;
    } else if (mode == kOptionText) {
      value = dom::get_text(dom::element_node(option));
    } else {
      return 0;
    }
    // The value goes whole or not at all: a cut value would be read as a different option.
    if (value.size() >= out.capacity()) return kReadFailed;
    out.assign(value);
    return 0;
  } catch (...) {
    return kReadFailed;
  }
}

}  // namespace

int ReadXmlOption(const char* lpXmlName, const char* lpSection, const char* lpKey,
                  const char* lpAttr, PathBuffer& lpOut, int nMode) {
  const char* path = lpXmlName ? lpXmlName : kViewConfigFile;
  ComPort& com = *platform().com;
  // Only an initialisation this call was given is undone: on a thread of another apartment
  // the request fails and the thread's own initialisation stays.
  const bool comInitialized = com.initialize_apartment() >= 0;
  int result = 0;
  try {
    result = read_option(path, lpSection ? lpSection : "", lpKey ? lpKey : "", lpAttr ? lpAttr : "",
                         lpOut, nMode);
  } catch (...) {
    result = kReadFailed;  // the names could not be copied
  }
  if (result == kReadFailed) trace_load(path);
  if (comInitialized) com.uninitialize();
  return result;
}

}  // namespace vx
