// BAttrAndVal: one attribute assignment of a record.
#pragma once

#include <string>

struct BAttrAndVal {
  std::string strAttr;
  std::string strVal;
};
