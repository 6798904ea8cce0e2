// Shared helpers of the XML library tests: a scratch folder per test (a Windows path, valid on
// both targets: natively Z: is "/", as under Wine), file helpers through the file port, and
// documents loaded from a text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "xml/BXML.h"
#include "xml/BXMLNode.h"
#include "xml/BXMLNodes.h"

namespace vx::test {

// "msxml" or "libxml2": the DOM this test program runs on.
const char* backend_name();

// A fresh, empty folder for the running test, ending in a backslash.
std::string scratch_folder();
// A fresh, empty folder of that name.
std::string scratch_folder(const std::string& name);

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);

// Whether the DOM rejects element and attribute names that are not XML names. MSXML on Windows
// and libxml2 do; Wine 8's MSXML takes any name.
bool strict_names();

// Whether this DOM reads a file declared "gb2312" (Wine 8's MSXML does not).
bool dom_reads_gb2312();
// Whether this DOM writes a document in the encoding its declaration names. Wine 8's MSXML
// writes UTF-8 whatever the declaration says, so its GBK-declared files hold GBK text only
// when the text is ASCII.
bool dom_saves_declared_encoding();

// A document initialised and loaded from a text (given to the DOM as characters).
class LoadedXml : public ::testing::Test {
 protected:
  void load(const std::string& text);
  // The first node that path selects; fails the test when nothing matches.
  BXMLNode node(const char* path);
  BXML xml_;
  BXMLNode root_;
};

// The text of a node, "<none>" for a handle that gives none.
std::string text_of(BXMLNode& node);
// The tag name of a node, "<none>" for an empty handle.
std::string name_of(const BXMLNode& node);
// The "id" attributes of a list's element items ("-" for an item without one), joined by ','.
std::string ids_of(const BXMLNodes& nodes);
// The same for a node's element children.
std::string child_ids(BXMLNode& node);
// The kinds of a node's children in order: the tag name for elements, "#text", "#comment".
std::string child_kinds(const BXMLNode& node);

}  // namespace vx::test
