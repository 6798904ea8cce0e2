// OpCondtion: the comparison of a condition's attribute test. Other values give no operator.
#pragma once

enum OpCondtion : int {
  OP_EQUAL = 0,          // "="
  OP_GREATER = 1,        // ">"
  OP_GREATER_EQUAL = 2,  // ">="
  OP_LESS = 3,           // "<"
  OP_LESS_EQUAL = 4,     // "<="
  OP_NOT_EQUAL = 5,      // "!="
};
