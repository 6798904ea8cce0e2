// The direct option reader over the native DOM, whatever the file says: it answers 0 or -1,
// never writes past the 260-byte buffer or leaves it without its zero, leaves it as it was on
// -1 and when nothing is found, and gives a value whole or not at all. The input is the file's
// bytes (when it starts with '<', a blank or a byte-order mark) or a file made of it: sections
// and options in any order, some named OPTIONSET and MENURUNMODE, with texts and attributes of
// the pieces of names.h, some longer than the buffer. A made file is also checked against its
// own content: the value is the text (or the attribute) of the first MENURUNMODE of the first
// OPTIONSET.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/check.h"
#include "common/menu_folder.h"
#include "common/names.h"
#include "config/option_reader.h"
#include "platform/text.h"

namespace {

using vx::fuzz::check;

constexpr char kMark[] = "unchanged";

struct Made {
  std::string file;
  bool known = true;  // the expectation below holds
  bool found = false;
  std::string value;
};

bool converts(const std::string& gbk) {
  const std::string utf8 = vx::text::to_utf8(gbk);
  return utf8.find('?') == std::string::npos && vx::text::from_utf8(utf8) == gbk;
}

std::string value_of(FuzzedDataProvider& in, Made* made) {
  std::string v = vx::fuzz::make_name(in, 4);
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n) v += std::string(64, 'x') + v;
  // Lengths about the buffer's: 259 bytes fit, 260 do not.
  if (in.ConsumeIntegralInRange(0, 3) == 0) {
    const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(255, 262);
    if (v.size() < length) v.insert(0, length - v.size(), 'y');
  }
  made->known = made->known && converts(v);
  return v;
}

Made made_file(FuzzedDataProvider& in, int mode) {
  Made m;
  std::string body;
  bool section_seen = false;
  for (int s = in.ConsumeIntegralInRange(0, 3); s > 0; --s) {
    const bool is_section = in.ConsumeIntegralInRange(0, 3) != 0;
    const char* section = is_section ? "OPTIONSET" : "OTHERSET";
    body += std::string("<") + section + ">";
    bool option_seen = false;
    for (int o = in.ConsumeIntegralInRange(0, 3); o > 0; --o) {
      const bool is_option = in.ConsumeIntegralInRange(0, 3) != 0;
      const char* option = is_option ? "MENURUNMODE" : "OTHERMODE";
      const bool has_attribute = in.ConsumeBool();
      const std::string attribute = has_attribute ? value_of(in, &m) : std::string();
      const std::string text = value_of(in, &m);
      const bool nested = in.ConsumeIntegralInRange(0, 7) == 0;
      body += std::string("<") + option;
      if (has_attribute) body += " Value=\"" + vx::test::xml_attribute_text(attribute) + "\"";
      body += ">";
      // Text of its own or in a child: the text of the descendants is read either way.
      body += nested ? "<Part>" + vx::test::xml_attribute_text(text) + "</Part>"
                     : vx::test::xml_attribute_text(text);
      body += std::string("</") + option + ">";
      if (is_section && !section_seen && is_option && !option_seen) {
        option_seen = true;
        m.found = true;
        m.value = mode == vx::kOptionAttribute ? attribute : text;
        // Blank text alone is not kept by the document; a missing attribute fails.
        if (mode == vx::kOptionText && text.find_first_not_of(" \t") == std::string::npos)
          m.known = false;
        if (mode == vx::kOptionAttribute && !has_attribute) m.value = "<missing>";
      }
    }
    body += std::string("</") + section + ">";
    section_seen = section_seen || is_section;
  }
  m.file =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig>" + body + "</VantoraConfig>";
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vx::fuzz::MenuFolders folders;
  static const std::string path = folders.path() + "Option.xml";
  static vx::fuzz::QuietUi ui;
  static const vx::ScopedPlatform ports{vx::Platform{.ui = &ui}};
  const bool raw = size > 0 && (data[0] == '<' || data[0] == ' ' || data[0] == 0xEF ||
                                data[0] == 0xFF || data[0] == 0xFE);
  int mode = vx::kOptionText;
  Made made;
  made.known = false;
  if (raw) {
    made.file.assign(reinterpret_cast<const char*>(data), size);
    mode = size % 3;  // the modes 0, 1 and one that reads nothing
  } else {
    FuzzedDataProvider in(data, size);
    mode = in.ConsumeIntegralInRange(0, 2);
    made = made_file(in, mode);
  }
  vx::fuzz::MenuFolders::write(path, made.file);

  vx::PathBuffer out;
  out.assign(kMark);
  const int rc = vx::ReadXmlOption(path.c_str(), "OPTIONSET", "MENURUNMODE", "Value", out, mode);
  check(rc == 0 || rc == -1, "an answer other than 0 and -1");
  check(out.bytes()[out.capacity() - 1] == 0, "the buffer lost its zero");
  const std::string got(out.view());
  if (rc == -1 || mode == 2) check(got == kMark, "the buffer changed without a value");
  if (rc == 0 && got != kMark) {
    // A value goes in whole: the rest of the buffer is zeros.
    for (std::size_t i = got.size(); i < out.capacity(); ++i)
      check(out.bytes()[i] == 0, "bytes left behind the value");
  }
  if (made.known && mode != 2) {
    if (!made.found) {
      check(rc == 0 && got == kMark, "a value where the file has none");
    } else if (made.value == "<missing>" || made.value.size() >= out.capacity()) {
      check(rc == -1 && got == kMark, "a missing or too long value was given");
    } else if (rc != 0 || got != made.value) {
      std::fprintf(stderr, "read %d [%s]\nexpected [%s]\n", rc, got.c_str(), made.value.c_str());
      vx::fuzz::fail("the option read another value");
    }
  }
  return 0;
}
