// A text as the value of an XML attribute in double or single quotes that reads back as the
// text: markup characters and quotes as entity references, and tabs and line ends as character
// references (an attribute value reads them as blanks otherwise).
#pragma once

#include <string>

namespace vx::test {

inline std::string xml_attribute_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace vx::test
