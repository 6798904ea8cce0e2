// The dispatcher file of a menu folder, whatever it says: the configuration file it names is
// inside the menu folder, or there is none. The input is either the file's bytes (when it
// starts with '<', a blank or a byte-order mark) or a file made of it: IsActiveArea, and Info
// elements with names of the pieces that matter (names.h). A made file is also checked
// against its own content: the name is the file that Windows opens for the last leaf Info
// whose IsDefault is 1 and whose name gives a file inside the folder (and fits a path with
// the folder), read without the rule under test (inside.h).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "common/inside.h"
#include "common/menu_folder.h"
#include "common/names.h"
#include "config/dispatcher.h"
#include "platform/path_buffer.h"
#include "platform/text.h"
#include "xml/BXMLFacade.h"

namespace {

using vx::fuzz::check;

bool converts(const std::string& gbk) {
  const std::string utf8 = vx::text::to_utf8(gbk);
  return utf8.find('?') == std::string::npos && vx::text::from_utf8(utf8) == gbk;
}

// A file made of the input, and the name it should give; `known` is false when the file holds
// text that may not read back as written.
std::string made_file(FuzzedDataProvider& in, const std::string& folder, std::string* expected,
                      bool* known) {
  // IsActiveArea's text and whether it reads as a number other than 0 in 16 bits.
  static const struct {
    const char* text;
    bool on;
  } kActive[] = {{"1", true},      {"0", false},   {"", false},  {"65537", true},
                 {"65536", false}, {"yes", false}, {" 1", true}, {"-1", true}};
  const auto& a = kActive[in.ConsumeIntegralInRange<std::size_t>(0, 7)];
  const char* active = a.text;
  const bool active_on = a.on;
  std::string body = std::string("<IsActiveArea>") + active + "</IsActiveArea><FileConfig>";
  std::string name;
  *known = true;
  for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n) {
    const std::string file = vx::fuzz::make_name(in);
    const bool is_default = in.ConsumeBool();
    const bool leaf = in.ConsumeIntegralInRange(0, 7) != 0;
    body += "<Info File_Name=\"" + vx::test::xml_attribute_text(file) + "\" IsDefault=\"" +
            (is_default ? "1" : "0") + "\"" + (leaf ? "/>" : "><Note/></Info>");
    *known = *known && converts(file);
    if (is_default && leaf) {
      // A name is taken when it gives a file inside the folder, read without the rule under
      // test, and fits a path buffer with the folder.
      const std::string inside = vx::fuzz::file_inside(file);
      if (!inside.empty() && folder.size() + inside.size() < vx::kPathBufferSize) name = inside;
    }
  }
  body += "</FileConfig>";
  *expected = active_on ? name : "VantoraConfig.xml";
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<DispatherXML>" + body + "</DispatherXML>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vx::fuzz::MenuFolders folders;
  const std::string folder = folders.path();
  const bool raw = size > 0 && (data[0] == '<' || data[0] == ' ' || data[0] == 0xEF ||
                                data[0] == 0xFF || data[0] == 0xFE);
  std::string bytes, expected;
  bool known = false;
  if (raw) {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  } else {
    FuzzedDataProvider in(data, size);
    bytes = made_file(in, folder, &expected, &known);
  }
  vx::fuzz::MenuFolders::write(folder + vx::kDispatcherFile, bytes);

  const std::string name = vx::GetActiveConfigName(folder);
  BXMLFacade::Free();
  if (!name.empty()) {
    if (const char* why = vx::fuzz::outside_reason(name)) {
      std::fprintf(stderr, "named: [%s]\n", name.c_str());
      vx::fuzz::fail(why);
    }
  }
  if (known && name != expected) {
    std::fprintf(stderr, "named: [%s]\nexpected: [%s]\n", name.c_str(), expected.c_str());
    vx::fuzz::fail("the file named another configuration");
  }
  return 0;
}
