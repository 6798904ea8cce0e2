// Reads and changes a menu configuration through the XML library of VantoraOcx.ocx, as another
// module of the menu does: it includes the library's headers and links the control's import
// library, nothing else.
//   xmlexample <configuration file> <view name> <file to write>
#include <cstdio>
#include <string>

#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: xmlexample <configuration file> <view name> <file to write>\n");
    return 2;
  }
  BXML doc;  // holds a COM initialisation of this thread for as long as it lives
  if (!doc.Initialize()) return 2;
  if (!doc.Open(argv[1])) {
    std::printf("cannot read %s: %s\n", argv[1], doc.GetErrorInfo().c_str());
    return 1;
  }
  std::string version;
  if (doc.GetVersion2(version)) std::printf("version %s\n", version.c_str());

  BXMLNodes views;  // a child path from the document: every View record in document order
  if (doc.SelectNodes("VantoraConfig/Views/View", &views)) {
    BXMLNode item;
    for (long i = 0; i < views.GetNodeCounts(); ++i) {
      if (views.GetItem(i, &item))
        std::printf("view %s in %s\n", item.GetAttributeVal("Name").c_str(),
                    item.GetAttributeVal("Path").c_str());
    }
  }

  BXMLNode view;  // the View anywhere in the document whose Name attribute is argv[2]
  if (!doc.SelectSingleNode("View", "Name", argv[2], &view)) {
    std::printf("no view %s\n", argv[2]);
    return 1;
  }
  long order = 0;
  view.GetAttributeVal("Order", order);
  view.SetAttributeVal("Order", order + 1);
  view.SetAttributeVal("Path", "D:\\Games\\New ");  // stored as "D:/Games/New"

  try {
    doc.Save(argv[3]);  // Save raises the DOM error (in this module); the others answer 0
  } catch (const vx::dom::DomError& e) {
    std::printf("cannot write %s: 0x%08lX\n", argv[3], static_cast<unsigned long>(e.code()));
    return 1;
  }
  std::printf("view %s: Order %ld, Path %s, written to %s\n", argv[2], order + 1,
              view.GetAttributeVal("Path").c_str(), argv[3]);
  return 0;
}
