#include "config/dispatcher.h"

#include <utility>

#include "config/menu_files.h"
#include "paths/path_helper.h"
#include "platform/path_buffer.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

namespace vx {

const char kDispatcherFile[] = "DispatherConfig.xml";

namespace {

std::string active_config_name(std::string_view folder) {
  std::string path(folder);
  path += kDispatcherFile;

  BXMLFacade& xml = BXMLFacade::Instance();
  BXMLNode root;
  // A file whose DTD declares entities or names an external subset is refused as one that is
  // not valid XML; a bare document type declaration is read.
  if (!xml.Initialize() || !xml.Open(path.c_str(), BXML::kOpenRefuseDtd) || !xml.GetRoot(&root))
    return {};

  BXMLNode active;
  if (!xml.SelectSingleNode("DispatherXML/IsActiveArea", &active)) return {};
  short isActive = 0;
  active.GetNodeName(isActive);
  if (isActive == 0) return kViewConfigFile;

  BXMLNodes infos;
  if (!xml.SelectNodes("DispatherXML/FileConfig/Info", &infos)) return {};
  const long count = infos.GetNodeCounts();
  std::string name;
  for (long i = 0; i < count; ++i) {
    BXMLNode info;
    if (!infos.GetItem(i, &info) || info.HasChildren() == 1) continue;
    long isDefault = 0;
    info.GetAttributeVal("IsDefault", isDefault);
    // The File_Name as Windows resolves it once the callers append it to the folder: a file of
    // a sub-folder is taken ("sub/Night.xml", as the XML library stores it, gives
    // "sub\Night.xml", the form of a Windows path the page receives); one that leads out of the
    // folder, or that no file can have, is no name, as a missing one.
    std::string fileName;
    if (isDefault == 1 && info.GetAttributeVal("File_Name", fileName)) {
      std::string inside = resolved_path_inside(fileName);
      if (!inside.empty() && folder.size() + inside.size() < kPathBufferSize)
        name = std::move(inside);
    }
  }
  return name;
}

}  // namespace

std::string GetActiveConfigName(std::string_view folder) {
  try {
    return active_config_name(folder);
  } catch (...) {
    return {};
  }
}

}  // namespace vx
