// The view lookup over the native DOM, whatever the view file says: every lookup ends within a
// bound time (checked here, and by -timeout) and memory (-rss_limit_mb, -malloc_limit_mb), and
// finds the same view however it is asked for: after the lookups of the inputs before (whose
// files the facade may still hold), again (the document kept), after the dispatcher's reader
// opened its file into the same facade and by the name with trailing blanks and '\' for '/'
// (the lookup drops the one and reads the other as '/'), through another menu folder holding
// the same file, and in a new facade. The input is the file's bytes
// (when it starts with '<', a blank or a byte-order mark) or a file made of it: views named
// with the pieces of names.h, some nested where the lookup must not look. A made file is also
// checked against its own content: the view found is the first one on the view path whose name
// is the name asked for, its trailing blanks dropped and '\' read as '/'.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/gbk_model.h"
#include "common/menu_folder.h"
#include "common/names.h"
#include "config/dispatcher.h"
#include "config/view_info.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_registry.h"
#include "platform/text.h"
#include "xml/BXMLFacade.h"

namespace {

using vx::fuzz::check;

constexpr char kQel[] = "SOFTWARE\\Halvik\\Qel";
constexpr auto kBound = std::chrono::seconds(3);  // for all the lookups of one input

struct Found {
  bool found = false;
  vx::VIEWINFO info;
  bool operator==(const Found& o) const {
    return found == o.found && info.ViewName == o.info.ViewName &&
           info.ViewAssociateCheck == o.info.ViewAssociateCheck &&
           info.ViewAssociatePath == o.info.ViewAssociatePath &&
           info.ViewSortIndex == o.info.ViewSortIndex && info.ViewSort == o.info.ViewSort &&
           info.ViewIconIndex == o.info.ViewIconIndex;
  }
};

struct Setup {
  vx::fuzz::MenuFolders folders;
  vx::test::FakeRegistry registry;
  vx::test::FakeClock clock;
  vx::fuzz::QuietUi ui;
  vx::ScopedPlatform ports{vx::Platform{.registry = &registry, .clock = &clock, .ui = &ui}};
  std::string menus[2];
  std::string files[2];

  Setup() {
    // Every file counts as settled: its write time lies well behind the system time.
    clock.set_file_time(0x7FFF000000000000ull);
    const char letters[] = {'X', 'Y'};
    for (int i = 0; i < 2; ++i) {
      const std::string root = folders.map_drive(letters[i], std::string(1, letters[i]));
      for (const char* f : {"QelDir", "QelDir\\HalvMenu"}) {
        if (vx::platform().files->create_directory((root + f).c_str()) != 0)
          vx::fuzz::fail("no menu folder");
      }
      menus[i] = root + "QelDir\\HalvMenu\\";
      files[i] = menus[i] + "VantoraConfig.xml";
    }
    vx::fuzz::MenuFolders::write(menus[0] + vx::kDispatcherFile,
                                 "<DispatherXML><IsActiveArea>0</IsActiveArea></DispatherXML>");
  }
  Found lookup(int drive, const std::string& name) {
    registry.set_string(kQel, "RegDrive", drive == 0 ? "X" : "Y");
    Found f;
    f.found = vx::LoadViewInfo(name.c_str(), f.info, 0);
    return f;
  }
};

bool converts(const std::string& gbk) {
  const std::string utf8 = vx::text::to_utf8(gbk);
  return utf8.find('?') == std::string::npos && vx::text::from_utf8(utf8) == gbk;
}

// The name as the lookup compares it: trailing blanks dropped, '\' (a character of its own)
// read as '/'.
std::string compared(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::vector<vx::fuzz::Pos> pos = vx::fuzz::positions(name);
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == '\\' && pos[i] != vx::fuzz::Pos::kTrail) name[i] = '/';
  return name;
}

// The same name asked for otherwise: '/' written as '\', blanks added at the end.
std::string asked_otherwise(std::string name) {
  const std::vector<vx::fuzz::Pos> pos = vx::fuzz::positions(name);
  for (std::size_t i = 0; i < name.size(); ++i)
    if (name[i] == '/' && pos[i] == vx::fuzz::Pos::kStart) name[i] = '\\';
  return name + "  ";
}

struct Made {
  std::string file;
  bool known = true;
  long expected = -1;  // the index of the view to find, in its ViewAssociatePath
};

Made made_file(FuzzedDataProvider& in, const std::string& name) {
  Made m;
  m.known = converts(name);
  std::string views;
  const int count = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i) {
    const std::string view = in.ConsumeBool() ? name : vx::fuzz::make_name(in, 4);
    m.known = m.known && converts(view);
    const bool nested = in.ConsumeIntegralInRange(0, 5) == 0;
    const std::string element = "<ViewInfo ViewName=\"" + vx::test::xml_attribute_text(view) +
                                "\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"P" +
                                std::to_string(i) + "\"/>";
    views += nested ? "<Group>" + element + "</Group>" : element;
    if (!nested && m.expected < 0 && view == compared(name)) m.expected = i;
  }
  m.file = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<VantoraConfig><VantoraAttr>" + views +
           "</VantoraAttr></VantoraConfig>";
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Setup setup;
  FuzzedDataProvider in(data, size);
  const bool raw = size > 0 && (data[0] == '<' || data[0] == ' ' || data[0] == 0xEF ||
                                data[0] == 0xFF || data[0] == 0xFE);
  std::string name;
  Made made;
  if (raw) {
    // The name: the first attribute value of the file, or "RPG".
    made.file.assign(reinterpret_cast<const char*>(data), size);
    made.known = false;
    const std::size_t open = made.file.find("ViewName=\"");
    const std::size_t close = open == std::string::npos ? open : made.file.find('"', open + 10);
    name = close == std::string::npos ? "" : made.file.substr(open + 10, close - open - 10);
    if (name.empty() || name.find('\0') != std::string::npos) name = "RPG";
  } else {
    name = vx::fuzz::make_name(in, 6);
    if (name.empty()) name = "RPG";
    made = made_file(in, name);
  }
  for (const std::string& file : setup.files) vx::fuzz::MenuFolders::write(file, made.file);

  // The facade holds what the inputs before left in it; the last lookup is made in a new one.
  const auto start = std::chrono::steady_clock::now();
  const Found carried = setup.lookup(0, name);
  const Found again = setup.lookup(0, name);
  // Another reader opens its file into the same facade.
  vx::GetActiveConfigName(setup.menus[0]);
  const Found after_other = setup.lookup(0, asked_otherwise(name));
  const Found other_folder = setup.lookup(1, name);
  BXMLFacade::Free();
  const Found first = setup.lookup(1, name);
  check(std::chrono::steady_clock::now() - start < kBound, "the lookups took too long");
  check(carried == first, "a lookup after another file found another view");
  check(again == first, "a second lookup found another view");
  check(after_other == first, "after the dispatcher, the name asked otherwise differs");
  check(other_folder == first, "the same file in another folder gives another view");

  if (made.known) {
    const std::string expected_path =
        made.expected < 0 ? std::string() : "P" + std::to_string(made.expected);
    if (first.found != (made.expected >= 0) || first.info.ViewAssociatePath != expected_path) {
      std::fprintf(stderr, "name [%s]\nfound [%s]\nexpected [%s]\n", name.c_str(),
                   first.info.ViewAssociatePath.c_str(), expected_path.c_str());
      vx::fuzz::fail("the lookup found another view");
    }
  }
  return 0;
}
