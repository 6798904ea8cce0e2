#include "config/view_info.h"

#include "config/menu_files.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"

namespace vx {

bool LoadViewInfo(const char* lpViewName, VIEWINFO& info, WindowHandle owner) {
  if (!lpViewName || !*lpViewName) return false;
  std::string folder;
  if (!MenuFolder(owner, &folder)) return false;
  const std::string path = MenuFile(folder, kViewConfigFile);

  BXMLFacade& xml = BXMLFacade::Instance();
  // A view file with a DTD is refused as one that is not valid XML: its entities could expand
  // without bound.
  if (!xml.Initialize() || !xml.Open(path.c_str(), BXML::kOpenRefuseDtd)) return false;
  BXMLNode view;
  if (!xml.SelectSingleNode("VantoraConfig/VantoraAttr/ViewInfo", "ViewName", lpViewName, &view))
    return false;

  // Each read assigns only when the attribute is there.
  view.GetAttributeVal("ViewName", info.ViewName);
  view.GetAttributeVal("ViewAssociateCheck", info.ViewAssociateCheck);
  view.GetAttributeVal("ViewAssociatePath", info.ViewAssociatePath);
  view.GetAttributeVal("ViewSortIndex", info.ViewSortIndex);
  view.GetAttributeVal("ViewSort", info.ViewSort);
  view.GetAttributeVal("ViewIconIndex", info.ViewIconIndex);
  return true;
}

}  // namespace vx
