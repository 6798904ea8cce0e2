// A document for the readers' DTD refusal: one internal entity of 100 KB of `fill` used 20,000
// times, about 2 GB if a reader expanded it. `root` names the document type; the uses stand
// between `before` and `after`.
#pragma once

#include <string>
#include <string_view>

namespace vx::test {

inline std::string entity_blow_up(std::string_view root, std::string_view before,
                                  std::string_view after, char fill = 'x') {
  std::string doc = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<!DOCTYPE ";
  doc += root;
  doc += " [<!ENTITY e \"" + std::string(100 * 1024, fill) + "\">]>\r\n";
  doc += before;
  for (int i = 0; i < 20000; ++i) doc += "&e;";
  doc += after;
  return doc;
}

}  // namespace vx::test
