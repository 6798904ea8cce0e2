// BAttrAndVal: one attribute assignment of a record, as the lists of BXMLNode::AddAttribute and
// UpdataAttributes carry them: the attribute's name and the value to store.
#pragma once

#include <string>

struct BAttrAndVal {
  std::string strAttr;
  std::string strVal;
};
