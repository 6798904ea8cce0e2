#include "config/dispatcher.h"

#include "config/menu_files.h"
#include "platform/ascii.h"
#include "platform/gbk.h"
#include "xml/BXMLFacade.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

namespace vx {

const char kDispatcherFile[] = "DispatherConfig.xml";

namespace {

// The device names Windows opens in every folder, with or without an extension.
bool is_device_name(const std::string& name) {
  std::string base = ascii_lowered(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul"})
    if (base == device) return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

// A name the callers can append to their folder and stay in it: no folder part, no drive, not
// "." or "..", no device, no final dot or blank (Windows drops them). GBK trail bytes equal to
// '\\' are part of their character.
bool is_plain_file_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  if (is_device_name(name)) return false;
  return gbk::find_first(name, '\\') == std::string::npos &&
         gbk::find_first(name, '/') == std::string::npos &&
         gbk::find_first(name, ':') == std::string::npos;
}

std::string active_config_name(std::string_view folder) {
  std::string path(folder);
  path += kDispatcherFile;

  BXMLFacade& xml = BXMLFacade::Instance();
  BXMLNode root;
  if (!xml.Initialize() || !xml.Open(path.c_str()) || !xml.GetRoot(&root)) return {};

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
