// The library's documents on a thread of the multi-threaded apartment, used from another
// module. Each object asks for a single-threaded apartment, which such a thread refuses; the
// objects must leave the thread's own COM initialisation standing when they go.
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: the OLE headers build on it.
#include <objbase.h>

#include <cstdio>
#include <string>

#include "platform/win32/com/com_owners.h"
#include "xml/BXML.h"
#include "xml/BXMLNode.h"

namespace {

// A small document in the build tree; its path as Wine names it. (Wine's MSXML reads no file
// declared "gb2312", the declaration that the three-argument Open writes.)
std::string write_document(const char* name) {
  std::string path = std::string("Z:") + VX_BINARY_DIR + "/" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  const char text[] =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
      "<Menu>\r\n  <UserVersion>1.5</UserVersion>\r\n</Menu>\r\n";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return std::string();
  bool written = std::fwrite(text, 1, sizeof text - 1, f) == sizeof text - 1;
  return std::fclose(f) == 0 && written ? path : std::string();
}

TEST(XmlOnTheMultiThreadedApartment, DocumentsAndTheirCopiesLeaveTheThreadsComAsItWas) {
  vx::win32::ComInitialization own(COINIT_MULTITHREADED);
  ASSERT_EQ(own.result(), S_OK);
  std::string path = write_document("xml_mta.xml");
  ASSERT_FALSE(path.empty());
  {
    BXML opened;
    ASSERT_EQ(opened.Initialize(), 1);  // the DOM document serves either apartment
    ASSERT_EQ(opened.Open(path.c_str()), 1);
    BXML copied(opened);
    BXML assigned;
    assigned = copied;
    BXMLNode root, version;
    ASSERT_EQ(assigned.GetRoot(&root), 1);  // the shared document
    ASSERT_EQ(root.GetChild("UserVersion", &version, 0), 1);
    std::string text;
    EXPECT_EQ(version.GetNodeName(text), 1);  // the node's text
    EXPECT_EQ(text, "1.5");
  }
  // Still this thread's multi-threaded apartment, initialised once.
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
  EXPECT_EQ(type, APTTYPE_MTA);
  EXPECT_EQ(qualifier, APTTYPEQUALIFIER_NONE);
  vx::win32::ComInitialization again(COINIT_MULTITHREADED);
  EXPECT_EQ(again.result(), S_FALSE) << "the objects undid the thread's own initialisation";
}

}  // namespace
