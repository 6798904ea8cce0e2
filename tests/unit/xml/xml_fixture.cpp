/*
 * Gives the XML tests their common ground: COM, scratch folders, file access by bytes, probes of
 * what the DOM backend can do, and short text forms of nodes and lists. A global environment sets
 * up COM before the tests run and undoes it after them. Files are read and written through
 * platform().files rather than the DOM, so the tests see what is really on disk. LoadedXml parses
 * a string into xml_ and takes its root into root_, so load comes before node.
 */
#include "xml_fixture.h"

#include <vector>

#include "platform/com.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/paths.h"
#include "xml/dom/dom.h"

namespace vx::test {
namespace {

// The DOM needs COM on the thread that uses it (a no-op natively). Only an initialisation that
// was made is undone.
class ComEnvironment : public ::testing::Environment {
 public:
  // Zero and positive results both count as success, and each successful COM initialisation needs
  // its own matching uninitialise.
  void SetUp() override { initialized_ = platform().com->initialize_apartment() >= 0; }
  void TearDown() override {
    if (initialized_) platform().com->uninitialize();
    initialized_ = false;
  }

 private:
  bool initialized_ = false;
};

// The initialiser registers the environment before main runs. GoogleTest owns the object and
// deletes it, so nothing here may.
const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

void make_folder(const std::string& path) {
  long rc = platform().files->create_directory(path.c_str());
  ASSERT_TRUE(rc == 0 || rc == 183) << path << " " << rc;
}

}  // namespace

// Empties the folder of files from an earlier run but leaves subfolders alone. The result ends in
// a backslash, so callers append a file name directly. A second call with the same name deletes
// what was written since the first.
std::string scratch_folder(const std::string& name) {
  std::string base = windows_path(VX_BINARY_DIR) + "\\xml-scratch";
  make_folder(base);
  std::string folder = base + "\\" + name;
  make_folder(folder);
  folder += "\\";
  std::vector<DirEntry> entries;
  if (platform().files->find((folder + "*.*").c_str(), &entries) == 0) {
    for (const DirEntry& e : entries) {
      if (!(e.attributes & fattr::kDirectory)) {
        platform().files->delete_file((folder + e.name).c_str());
      }
    }
  }
  return folder;
}

const char* backend_name() { return VX_XML_BACKEND; }

std::string scratch_folder() {
  // Null when no test is running, so this form may be called only from inside a test.
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    // Parameterised tests have slashes in their names, which would act as path separators.
    if (c == '/') c = '_';
  }
  return scratch_folder(name);
}

std::string read_bytes(const std::string& path) {
  std::string bytes;
  EXPECT_EQ(platform().files->read_file(path.c_str(), &bytes), 0) << path;
  return bytes;
}

void write_bytes(const std::string& path, const std::string& bytes) {
  ASSERT_EQ(platform().files->write_file(path.c_str(), bytes), 0) << path;
}

bool exists(const std::string& path) {
  return platform().files->attributes(path.c_str()) != fattr::kInvalid;
}

bool dom_saves_declared_encoding() {
  // Static, so the probe runs once and later calls reuse the answer. The text is searched for with
  // the same literal that was loaded, so it is found only if the file holds it in that encoding.
  static const bool faithful = [] {
    BXML xml;
    xml.Initialize();
    if (!dom::load_xml(xml.GetDocPtr(), "<?xml version=\"1.0\" encoding=\"GBK\"?><a>游戏</a>")) {
      return false;
    }
    std::string path = scratch_folder("encoding-probe") + "probe.xml";
    std::string bytes;
    return xml.try_save(path.c_str()) == 0 &&
           platform().files->read_file(path.c_str(), &bytes) == 0 &&
           bytes.find("游戏") != std::string::npos;
  }();
  return faithful;
}

bool strict_names() { return std::string(backend_name()) == "libxml2"; }

bool dom_reads_gb2312() {
  static const bool reads = [] {
    std::string path = scratch_folder("gb2312-probe") + "probe.xml";
    // The content is plain ASCII, so only the encoding's name can make the load fail.
    write_bytes(path, "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>x</a>");
    BXML xml;
    xml.Initialize();
    return xml.Open(path.c_str()) == 1;
  }();
  return reads;
}

// May be called repeatedly in one test: each call replaces the content and points root_ at the new
// root.
void LoadedXml::load(const std::string& text) {
  ASSERT_EQ(xml_.Initialize(), 1);
  ASSERT_TRUE(dom::load_xml(xml_.GetDocPtr(), text)) << text;
  ASSERT_EQ(xml_.GetRoot(&root_), 1);
}

BXMLNode LoadedXml::node(const char* path) {
  BXMLNode n;
  // EXPECT, because ASSERT cannot be used in a function that returns a value. On a miss the test
  // fails and the caller gets an empty handle.
  EXPECT_EQ(xml_.SelectSingleNode(path, &n), 1) << path;
  return n;
}

std::string text_of(BXMLNode& node) {
  std::string s;
  if (!node.GetNodeName(s)) return "<none>";
  return s;
}

std::string name_of(const BXMLNode& node) {
  if (!node.GetNodePtr()) return "<none>";
  return dom::get_node_name(node.GetNodePtr());
}

std::string ids_of(const BXMLNodes& nodes) {
  std::string out;
  // A handle without a list counts -1, so the loop does not run and the result is empty.
  long count = nodes.GetNodeCounts();
  for (long i = 0; i < count; ++i) {
    BXMLNode item;
    // An item that cannot be fetched shows as a dash, so the others keep their places.
    std::string id = "-";
    if (nodes.GetItem(i, &item)) item.GetAttributeVal("id", id);
    if (!out.empty()) out += ",";
    out += id;
  }
  return out;
}

std::string child_ids(BXMLNode& node) {
  BXMLNodes children;
  if (!node.GetChildren(&children)) return "<none>";
  return ids_of(children);
}

// Lists each DOM child, texts and comments included, where ids_of sees only elements.
std::string child_kinds(const BXMLNode& node) {
  std::string out;
  dom::NodeListPtr list = dom::child_nodes(node.GetNodePtr());
  for (long i = 0; i < dom::get_length(list); ++i) {
    if (!out.empty()) out += ",";
    out += dom::get_node_name(dom::get_item(list, i));
  }
  return out;
}

}  // namespace vx::test
