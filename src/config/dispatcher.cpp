#include "config/dispatcher.h"

#include "catalogue/path_helper.h"
#include "config/menu_files.h"
#include "platform/gbk.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

namespace vx {

const char kDispatcherFile[] = "DispatherConfig.xml";

namespace {

// A name the callers can append to their folder and stay in it: one plain name, no folder
// part and no drive. GBK trail bytes equal to '\\' are part of their character.
bool is_plain_file_name(const std::string& name) {
  return IsPlainNameComponent(name) && gbk::find_first(name, '\\') == std::string::npos &&
         gbk::find_first(name, '/') == std::string::npos &&
         gbk::find_first(name, ':') == std::string::npos;
}

std::string active_config_name(std::string_view folder) {
  std::string path(folder);
  path += kDispatcherFile;

  BXMLFacade& xml = BXMLFacade::Instance();
  BXMLNode root;
  // A file with a DTD is refused as one that is not valid XML.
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
    // A File_Name that leads out of the folder is no name, as a missing one.
    std::string fileName;
    if (isDefault == 1 && info.GetAttributeVal("File_Name", fileName) &&
        is_plain_file_name(fileName))
      name = fileName;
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
