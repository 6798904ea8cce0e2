/*
 * Assembles the query text piece by piece in m_strCondion, while m_strElment holds just the
 * element text set last.
 */
#include "xml/BCondition.h"

#include "xml/xml_text.h"

BCondition::BCondition() = default;

BCondition::BCondition(const char* elem)
    : m_strElment(vx::xml::or_empty(elem)), m_strCondion(vx::xml::or_empty(elem)) {}

BCondition::BCondition(const BCondition& other) = default;

BCondition& BCondition::operator=(const BCondition& other) = default;

BCondition::~BCondition() = default;

// After a construction with "list", passing "/item" makes the query "list/item" but leaves
// GetElment returning "/item". A call made after AddCondition lands behind the predicates already
// written.
void BCondition::SetElment(const char* elem) {
  m_strElment = vx::xml::or_empty(elem);
  m_strCondion += m_strElment;
}

// A null argument adds no test, so the query then matches more than the caller listed.
void BCondition::AddCondition(const char* attr, const char* value, OpCondtion op) {
  if (!attr || !value) return;
  m_strCondion += "[@";
  m_strCondion += attr;
  m_strCondion += GetOp(op);
  m_strCondion += vx::xml::string_literal(value);
  m_strCondion += "]";
}

const char* BCondition::GetElment() const { return m_strElment.c_str(); }

const char* BCondition::GetCondion() const { return m_strCondion.c_str(); }

std::string BCondition::GetOp(OpCondtion op) const {
  switch (op) {
    case OP_EQUAL:
      return "=";
    case OP_GREATER:
      return ">";
    case OP_GREATER_EQUAL:
      return ">=";
    case OP_LESS:
      return "<";
    case OP_LESS_EQUAL:
      return "<=";
    case OP_NOT_EQUAL:
      return "!=";
  }
  return std::string();
}
