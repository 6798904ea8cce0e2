// Reads a view configuration through the XML library that VantoraOcx.ocx exports, as the
// other modules of the menu do: it links the control's import library and the library's public
// headers only.
//   xmlreader <configuration file> <view name>
// Prints the version, the number of views and the named view's values (texts in GBK bytes are
// printed as hex), then shows that a DOM error of the library reaches this module's handler.
#include <cstdio>
#include <string>

#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

int read(const char* path, const char* view_name) {
  BXMLFacade& xml = BXMLFacade::Instance();
  if (!xml.Initialize()) {
    std::printf("no XML document (is COM up?)\n");
    return 2;
  }
  if (!xml.Open(path)) {
    std::printf("cannot open %s: %s\n", path, xml.GetErrorInfo().c_str());
    return 2;
  }
  std::string version;
  if (xml.GetVersion2(version)) std::printf("version=%s\n", version.c_str());

  BXMLNodes views;
  if (!xml.SelectNodes("VantoraConfig/Views/View", &views)) return 2;
  std::printf("views=%ld\n", views.GetNodeCounts());

  BXMLNode view;
  if (!xml.SelectSingleNode("View", "Name", view_name, &view)) {
    std::printf("no view %s\n", view_name);
    return 1;
  }
  long order = -1;
  view.GetAttributeVal("Order", order);
  std::printf("view %s: Path=%s Order=%ld Title=%s\n", view_name,
              view.GetAttributeVal("Path").c_str(), order,
              hex(view.GetAttributeVal("Title")).c_str());

  // Save lets the DOM error out; the library raises it in this module, where it is caught.
  try {
    xml.Save("Z:\\no such folder\\xmlreader\\out.xml");
    std::printf("save to a missing folder succeeded\n");
  } catch (const vx::dom::DomError& e) {
    std::printf("save refused: 0x%08lX\n", static_cast<unsigned long>(e.code()));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: xmlreader <configuration file> <view name>\n");
    return 2;
  }
  int rc = read(argv[1], argv[2]);
  BXMLFacade::Free();
  return rc;
}
