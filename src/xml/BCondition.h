// BCondition: a query built from an element path and attribute tests, all of which must hold.
// The text is the element path followed by one predicate "[@attr<op><value>]" per test, the
// value as one string literal and otherwise as given (no normalisation). For example
//   BCondition c("list/item");
//   c.AddCondition("id", "5", OP_EQUAL);
//   c.AddCondition("name", "x", OP_NOT_EQUAL);
// gives "list/item[@id='5'][@name!='x']", for BXML::SelectNodes or BXMLNode::FindAttribute.
#pragma once

#include <string>

#include "OpCondtion.h"
#include "xml/xml_export.h"

class VX_XML_API BCondition {
 public:
  // An empty query.
  BCondition();
  // A query of the element path elem (a null elem gives an empty one).
  BCondition(const char* elem);
  BCondition(const BCondition& other);
  BCondition& operator=(const BCondition& other);
  ~BCondition();

  // Sets the element name and appends it to the query (nothing is replaced).
  void SetElment(const char* elem);
  // Appends one attribute test; attr and value must not be null.
  void AddCondition(const char* attr, const char* value, OpCondtion op);
  const char* GetElment() const;
  // The query the selections run.
  const char* GetCondion() const;

 protected:
  // The operator's text, empty for a value outside the table.
  std::string GetOp(OpCondtion op) const;

  std::string m_strElment;
  std::string m_strCondion;
};
