// `VantoraAdmin check`: what the control reads and talks to on this machine, found with the
// control's own probes, readers and peers' calls, changing nothing.
//
// Needed (a problem, exit status 1): the install root, the network drive root and its folder,
// the server address, the menu folder and a view file that parses, every bound view's program
// folder, the client menu's dispatcher file naming a configuration that parses (and, on a
// diskless client, the network menu's), the managers whose channel this machine's pages use,
// an answer of the statistics server within 1 s, and the control's registration.
// Only warnings: the companion modules (the control works without them), the run mode, the
// client program of the server page, the browser windows, a view name the catalogue refuses.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "admin/boot_values.h"
#include "admin/check_icons.h"
#include "admin/check_report.h"
#include "admin/check_xml_line.h"
#include "admin/commands.h"
#include "admin/console.h"
#include "admin/stats_command.h"
#include "catalogue/category_sync.h"
#include "channel/manager_channel.h"
#include "config/dispatcher.h"
#include "config/menu_files.h"
#include "config/option_reader.h"
#include "config/view_info.h"
#include "control/browser_windows.h"
#include "control/control_identity.h"
#include "paths/path_helper.h"
#include "platform/browsers.h"
#include "platform/clock.h"
#include "platform/com.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/pe_resources.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "probes/probes.h"
#include "stats/stat_packet.h"
#include "stats/stat_socket.h"
#include "xml/BXML.h"
#include "xml/BXMLFacade.h"
#include "xml/dom/dom.h"

namespace vx::admin {
namespace {

using identity::kControlClsid;
using identity::kControlProgId;
using identity::kSafeForInitializing;
using identity::kSafeForScripting;

// What the probes found, for the later sections.
struct Machine {
  bool diskless = false;
  bool install_root_found = false;
  std::string install_root;
  bool net_root_found = false;
  std::string net_root;
  bool server_found = false;
  std::string server;
  bool views_readable = false;
  ViewTable views;  // the view file, read once for every view's lookup
};

// "错误 2: <the system's text>".
std::string error_text(long code) {
  // The trailing line breaks and blanks are cut because the text is placed inside a one-line
  // message. A code without any text still gives its number, such as "错误 2".
  std::string text = platform().processes->error_text(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? format("错误 %ld", code) : format("错误 %ld: %s", code, text.c_str());
}

const char* view_text(RegistryView view) {
  // There is no default case, so a compiler can point out an enumerator added later; kOnly leaves
  // the switch for the last return.
  switch (view) {
    case RegistryView::k32Bit:
      return "32位视图";
    case RegistryView::k64Bit:
      return "64位视图";
    case RegistryView::kOnly:
      break;
  }
  return "唯一视图";
}

// The same choice as view_text, but for the facts: these words go into the "view" field and stay
// English while the messages are Chinese.
const char* view_name(RegistryView view) {
  switch (view) {
    case RegistryView::k32Bit:
      return "32-bit";
    case RegistryView::k64Bit:
      return "64-bit";
    case RegistryView::kOnly:
      break;
  }
  return "only";
}

// Names a value for a message, as in "HKLM\\K\\V, 32位视图". The view is left out when the key did
// not open, since no view was then found to hold it.
std::string where(const ProbeValueSource& s) {
  std::string text = format("HKLM\\%s\\%s", s.key, s.value);
  if (s.key_opened) text += format(", %s", view_text(s.view));
  return text;
}

// Puts the same four fields first in the facts of each boot value, whether reading it succeeds or
// fails.
void add_source(std::vector<Fact>& facts, const ProbeValueSource& s) {
  facts.push_back(Text("key", std::string("HKLM\\") + s.key));
  facts.push_back(Text("value", s.value));
  facts.push_back(Bool("key_opened", s.key_opened));
  facts.push_back(Text("view", view_name(s.view)));
}

// The problem line of a boot value the control could not read: where it looked, the system's
// error, and the advice to set the value to `meant` ("菜单的安装目录").
void add_unreadable(Report& r, const char* id, const char* what, const char* meant,
                    const ProbeValueSource& s, long rc, std::vector<Fact> facts) {
  facts.push_back(Number("error", rc));
  r.Add(id, Level::kProblem,
        format("读不到%s (%s): %s", what, where(s).c_str(), error_text(rc).c_str()),
        format("在 HKLM\\%s 中设置 %s 为%s, 类型 %s", s.key, s.value, meant, kBootValueType),
        std::move(facts));
}

// Judges a boot value the probe read (`read`), adding the facts of its type. A value the control
// cannot use gets its problem line here, naming where it came from, what it holds, why it is no
// use and what it should be; the answer is then false.
bool usable(Report& r, const char* id, const char* what, const char* meant,
            const ProbeValueSource& s, BootValue kind, const std::string& read,
            std::vector<Fact>& facts, BootValueVerdict* verdict) {
  *verdict = JudgeBootValue(kind, read, s.typed, s.type);
  const BootValueVerdict& v = *verdict;
  if (s.typed) facts.push_back(Text("type", RegistryTypeName(s.type)));
  facts.push_back(Text("expected_type", kBootValueType));
  facts.push_back(Bool("usable", v.level != Level::kProblem));
  if (v.level != Level::kProblem) return true;
  r.Add(id, Level::kProblem,
        format("%s不可用 (%s): 读出 \"%s\", %s", what, where(s).c_str(), Printable(read).c_str(),
               v.fault.c_str()),
        format("在 HKLM\\%s 中把 %s 设为%s, 类型 %s", s.key, s.value, meant, kBootValueType),
        facts);
  return false;
}

// A usable value stored as another type: its line becomes a warning saying so.
void note_type(Line& line, const ProbeValueSource& s, const BootValueVerdict& v) {
  if (v.level != Level::kWarning || line.level != Level::kOk) return;
  line.level = Level::kWarning;
  line.text += "; " + v.fault;
  line.advice = format("在 HKLM\\%s 中把 %s 改存为 %s", s.key, s.value, kBootValueType);
}

bool is_folder(const std::string& path) {
  // The failure value is ruled out first, so its bits are not taken for attributes. A path that
  // cannot be queried is therefore neither a folder nor a file.
  const std::uint32_t a = platform().files->attributes(path.c_str());
  return a != fattr::kInvalid && (a & fattr::kDirectory);
}

bool is_file(const std::string& path) {
  const std::uint32_t a = platform().files->attributes(path.c_str());
  return a != fattr::kInvalid && !(a & fattr::kDirectory);
}

// Takes the base by value because JoinPath changes its argument in place; the caller's root stays
// as it was.
std::string join(std::string base, const char* part) {
  CPathHelper::Instance().JoinPath(base, part);
  return base;
}

// ---- the boot product's values ----

struct BootCheck {
  bool usable = false;  // read, and of use to the control
  std::string value;
  bool present = false;  // a folder that is there
};

// A boot value the control's probes read, checked in the same steps for each: where the probe
// looked, the value or the system's error, whether the control can use it, and for a folder
// whether it is there.
struct BootProbe {
  const char* id;
  const char* what;   // in the problem lines ("读不到安装目录")
  const char* meant;  // what the value should be set to
  const char* label;  // in the line of a good value ("安装目录 D:\Halv\ (...)")
  const char* fact;   // the fact that holds the value
  ProbeValueSource (*source)();
  long (*read)(std::string* value);
  BootValue kind;
  // A drive letter is judged by the first byte of the root it gives; the root is recorded once
  // judged. Other values are recorded, then judged whole.
  bool first_byte;
  // The Tamr set-up's value is fixed, taken as it is read.
  bool fixed_under_tamr;
  // A folder that must be there: the problem line's text (the value, then where) and advice.
  // Null for a value that is no folder.
  const char* missing;
  const char* missing_advice;
  // What the later checks learn of a usable value.
  void (*learn)(Machine& m, const BootCheck& c);
};

template <typename Buffer, long (*probe)(Buffer&)>
long read_probe(std::string* value) {
  Buffer buffer;
  const long rc = probe(buffer);
  if (rc == 0) *value = std::string(buffer.view());
  return rc;
}

// clang-format off
const BootProbe kBootProbes[] = {
    {"install_root", "安装目录", "菜单的安装目录 (如 D:\\Halv)", "安装目录", "path",
     InstallRootSource, read_probe<PathBuffer, GetInstallRoot>, BootValue::kInstallRoot,
     false, false, "安装目录 %s (%s) 不存在", "安装菜单到该目录, 或改正注册表中的安装目录",
     [](Machine& m, const BootCheck& c) {
       m.install_root_found = true;
       m.install_root = c.value;
     }},
    {"net_drive", "网络盘符", "网络盘的盘符 (一个字母, 如 X)", "网络盘根目录", "root",
     NetDriveSource, read_probe<PathBuffer, GetNetDriveRoot>, BootValue::kDriveLetter,
     true, true, "网络盘根目录 %s 不可访问 (%s)", "请检查网络盘是否启用, 盘符是否已连接",
     [](Machine& m, const BootCheck& c) {
       m.net_root = c.value;
       m.net_root_found = c.present;
     }},
    {"server_address", "服务器地址", "服务器的 IPv4 地址 (如 192.168.0.1, 最多 15 个字符)",
     "服务器地址", "address",
     ServerAddressSource, read_probe<ServerAddressBuffer, GetServerAddress>,
     BootValue::kServerAddress, false, false, nullptr, nullptr,
     [](Machine& m, const BootCheck& c) {
       m.server_found = true;
       m.server = c.value;
     }},
};
// clang-format on

// The lines of one boot value. `judge` false takes the value as it is read.
BootCheck check_boot_value(Report& r, const BootProbe& p, bool judge) {
  BootCheck c;
  const ProbeValueSource s = p.source();
  std::vector<Fact> facts;
  add_source(facts, s);
  if (long rc = p.read(&c.value)) {
    add_unreadable(r, p.id, p.what, p.meant, s, rc, std::move(facts));
    return c;
  }
  if (!p.first_byte) facts.push_back(Text(p.fact, c.value));
  BootValueVerdict v;
  const std::string judged = p.first_byte ? c.value.substr(0, 1) : c.value;
  if (judge && !usable(r, p.id, p.what, p.meant, s, p.kind, judged, facts, &v)) return c;
  if (p.first_byte) facts.push_back(Text(p.fact, c.value));
  c.usable = true;
  if (p.missing) {
    c.present = is_folder(c.value);
    facts.push_back(Bool("present", c.present));
  }
  if (p.missing && !c.present) {
    r.Add(p.id, Level::kProblem, format(p.missing, c.value.c_str(), where(s).c_str()),
          p.missing_advice, facts);
  } else {
    // A usable server address may go on with a line end after it: shown escaped.
    note_type(r.Add(p.id, Level::kOk,
                    format("%s %s (%s)", p.label, Printable(c.value).c_str(), where(s).c_str()), {},
                    facts),
              s, v);
  }
  return c;
}

void check_boot(Report& r, Machine& m) {
  r.Section("boot", "启动产品与本机");
  const bool tamr = HasClientFlag();
  const ProbeValueSource flag = ClientFlagSource();
  r.Add("product", Level::kOk,
        tamr ? format("启动产品 Tamr (%s 存在)", where(flag).c_str())
             : "启动产品 Qel (HKLM\\SOFTWARE\\Halvik\\Qel; 没有 halvdisk 的 ClientFlag)",
        {}, {Text("product", tamr ? "Tamr" : "Qel"), Bool("client_flag", tamr)});

  m.diskless = IsDisklessClient();
  r.Add("diskless", Level::kOk,
        format("%s (%s)", m.diskless ? "本机是无盘客户机" : "本机不是无盘客户机",
               tamr ? "按 ClientFlag 的客户机标记" : "按启动设备 \\\\.\\KQBZRCtl 的回答"),
        {}, {Bool("diskless", m.diskless), Text("decided_by", tamr ? "ClientFlag" : "device")});

  for (const BootProbe& p : kBootProbes) {
    const BootCheck c = check_boot_value(r, p, !(tamr && p.fixed_under_tamr));
    if (c.usable) p.learn(m, c);
  }
}

// ---- the menu folders and files ----

// Loads a file into the process's facade as the control's readers do; the reason and line of a
// failure otherwise.
struct Parse {
  // Kept apart from valid so that a missing file and a broken one get different messages.
  bool present = false;
  bool valid = false;
  std::string reason;
  // Counted from 1; 0 means that no line is known, and parse_failure then leaves the line out.
  long line = 0;
};

// What a read of `path` into `xml` gave: `valid` when it parsed; otherwise why not.
Parse parse_result(BXML& xml, const std::string& path, bool valid) {
  Parse p;
  p.present = is_file(path);
  if (!xml.GetDocPtr()) {
    p.reason = "XML 文档无法创建 (MSXML 3.0)";
    return p;
  }
  p.valid = valid;
  if (!p.valid && p.present) {
    std::string reason;
    if (xml.try_get_error_info(&reason) == 0) p.reason = reason;
    if (dom::DocPtr doc = xml.GetDocPtr()) {
      try {
        p.line = dom::parse_error_line(doc);
      } catch (const dom::DomError&) {
        p.line = 0;
      }
    }
    while (!p.reason.empty() && (p.reason.back() == '\n' || p.reason.back() == '\r'))
      p.reason.pop_back();
    // A DOM that names no line (Wine's MSXML): the line where the tags first go wrong.
    std::string bytes;
    if (p.line == 0 && platform().files->read_file(path.c_str(), &bytes) == 0)
      p.line = FirstMarkupFaultLine(bytes);
  }
  return p;
}

Parse parse_in_facade(const std::string& path) {
  BXMLFacade& xml = BXMLFacade::Instance();
  const bool valid = xml.Initialize() && xml.Open(path.c_str(), BXML::kOpenRefuseDtd) == 1;
  return parse_result(xml.GetXMLObject(), path, valid);
}

// The path and both flags are given for every file; reason and line are added only for a file that
// exists but does not parse, where they have a meaning.
std::vector<Fact> parse_facts(const std::string& path, const Parse& p) {
  std::vector<Fact> facts = {Text("path", path), Bool("present", p.present),
                             Bool("valid", p.valid)};
  if (p.present && !p.valid) {
    facts.push_back(Text("reason", p.reason));
    facts.push_back(Number("line", p.line));
  }
  return facts;
}

std::string parse_failure(const std::string& path, const Parse& p) {
  if (!p.present) return format("%s 不存在", path.c_str());
  if (p.line > 0)
    return format("%s 不是有效的 XML: 第 %ld 行, %s", path.c_str(), p.line, p.reason.c_str());
  return format("%s 不是有效的 XML: %s", path.c_str(), p.reason.c_str());
}

// A menu folder's dispatcher file and the configuration it names, as role selection finds
// them; `needed` tells whether this machine's page of that role reads them.
void check_menu_folder_config(Report& r, const char* role, const char* id,
                              const std::string& folder, bool needed, bool read_run_mode) {
  // One level serves every failure in this method: the same broken file is a problem where this
  // machine's page needs it and a warning elsewhere.
  const Level failing = needed ? Level::kProblem : Level::kWarning;
  // File names are appended without a separator, here and for the configuration below, so the
  // folder must end in a backslash.
  const std::string dispatcher = folder + kDispatcherFile;
  const Parse p = parse_in_facade(dispatcher);
  std::vector<Fact> facts = parse_facts(dispatcher, p);
  facts.push_back(Bool("needed", needed));
  // Ends here because the configuration's name comes from this file; going on would report a
  // second fault with the same cause.
  if (!p.valid) {
    r.Add(std::string(id) + ":dispatcher", failing,
          format("%s的分配文件 %s", role, parse_failure(dispatcher, p).c_str()),
          format("在 %s 放一个有效的 %s (页面否则拿到的是目录而不是配置文件)", folder.c_str(),
                 kDispatcherFile),
          facts);
    return;
  }
  // Asked only after the dispatcher has parsed, so an empty name here means that the file names no
  // active configuration, not that it could not be read.
  const std::string name = GetActiveConfigName(folder);
  facts.push_back(Text("active", name));
  if (name.empty()) {
    r.Add(std::string(id) + ":dispatcher", failing,
          format(
              "%s的分配文件 %s 没有指定配置文件 (IsActiveArea 非 0, 但没有 IsDefault 为 1 的 Info)",
              role, dispatcher.c_str()),
          "在 FileConfig 中给要用的配置文件设 IsDefault=\"1\", 或把 IsActiveArea 设为 0", facts);
    return;
  }
  r.Add(std::string(id) + ":dispatcher", Level::kOk,
        format("%s的分配文件 %s 有效, 当前配置 %s", role, dispatcher.c_str(), name.c_str()), {},
        facts);

  // The dispatcher gives a name relative to its own folder. From here on the facade holds this
  // configuration instead of the dispatcher.
  const std::string config = folder + name;
  const Parse c = parse_in_facade(config);
  std::vector<Fact> config_facts = parse_facts(config, c);
  config_facts.push_back(Bool("needed", needed));
  if (!c.valid) {
    r.Add(std::string(id) + ":config", failing,
          format("%s的当前配置 %s", role, parse_failure(config, c).c_str()),
          format("改正或放回 %s, 或在分配文件中指定另一个配置文件", config.c_str()), config_facts);
    return;
  }
  r.Add(std::string(id) + ":config", Level::kOk,
        format("%s的当前配置 %s 有效", role, config.c_str()), {}, config_facts);
  // True only in the call for the client folder, so run_mode appears at most once in a report.
  if (!read_run_mode) return;

  PathBuffer text;
  // A result of 0 means the option was read. Its text is taken as a decimal number: "2" gives 2
  // and full screen, while text that does not start with a number gives 0.
  const int rc =
      ReadXmlOption(config.c_str(), "OPTIONSET", "MENURUNMODE", nullptr, text, kOptionText);
  const long mode = rc == 0 ? std::strtol(text.data(), nullptr, 10) : 0;
  // The "read" field separates a mode of 0 that was written in the file from the 0 used when the
  // option could not be read.
  std::vector<Fact> mode_facts = {Text("path", config), Bool("read", rc == 0), Number("mode", mode),
                                  Bool("full_screen", mode == 2)};
  if (rc != 0) {
    r.Add("run_mode", Level::kWarning,
          format("读不到运行模式 (%s), 按 0 运行, 不全屏", config.c_str()),
          "在 OPTIONSET 中写 MENURUNMODE (2 为全屏)", mode_facts);
  } else {
    r.Add("run_mode", Level::kOk, format("运行模式 %ld (%s)", mode, mode == 2 ? "全屏" : "不全屏"),
          {}, mode_facts);
  }
}

void check_menu(Report& r, Machine& m) {
  r.Section("menu", "菜单目录与配置");
  if (m.net_root_found) {
    const std::string folder = join(m.net_root, "HalvMenu\\");
    if (!is_folder(folder)) {
      r.Add("menu_folder", Level::kProblem, format("菜单目录 %s 不存在", folder.c_str()),
            "在网络盘上建立菜单目录 HalvMenu, 放入 VantoraConfig.xml",
            {Text("path", folder), Bool("present", false)});
    } else {
      r.Add("menu_folder", Level::kOk, format("菜单目录 %s", folder.c_str()), {},
            {Text("path", folder), Bool("present", true)});
      const std::string views = MenuFile(folder, kViewConfigFile);
      const bool read = m.views.ReadFile(views);
      const Parse p = parse_result(m.views.document(), views, read);
      m.views_readable = p.valid;
      if (p.valid) {
        r.Add("view_file", Level::kOk, format("视图文件 %s 有效", views.c_str()), {},
              parse_facts(views, p));
      } else {
        r.Add("view_file", Level::kProblem, format("视图文件 %s", parse_failure(views, p).c_str()),
              "改正视图文件 (菜单的分类和图标都由它而来)", parse_facts(views, p));
      }
      // The administrator's page reads this folder's configuration on a diskless client only.
      check_menu_folder_config(r, "服务端", "server", folder, m.diskless, false);
    }
  } else {
    r.Add("menu_folder", Level::kProblem, "没有网络盘, 菜单目录无法检查", "先解决网络盘的问题");
  }

  if (m.install_root_found) {
    const std::string folder = m.install_root + "gamemenu\\";
    check_menu_folder_config(r, "客户端", "client", folder, true, true);
    if (!m.diskless) {
      // The administrator's page on the café server starts the client menu program.
      const std::string program = m.install_root + "GameMenu\\BrellinCln.exe";
      const bool present = is_file(program);
      r.Add("client_program", present ? Level::kOk : Level::kWarning,
            format("客户端程序 %s %s", program.c_str(), present ? "存在" : "不存在"),
            present ? std::string() : "服务端页面会显示 \"客户端启动失败！\": 请安装客户端程序",
            {Text("path", program), Bool("present", present)});
    }
  }
}

// ---- the views and their folders ----

void check_views(Report& r, Machine& m) {
  r.Section("views", "视图与游戏目录");
  if (!m.views_readable) {
    r.Add("views", Level::kProblem, "视图文件无法读取, 视图无法检查", "先解决视图文件的问题");
    return;
  }
  std::vector<std::string> names;
  for (std::size_t k = 0; k < m.views.views().size(); ++k)
    if (m.views.named(k)) names.push_back(m.views.views()[k].ViewName);
  if (names.empty()) {
    r.Add("views", Level::kWarning, "视图文件中没有视图 (VantoraConfig/VantoraAttr/ViewInfo)",
          "在视图文件中添加视图", {Number("count", 0)});
    return;
  }
  r.Add("views", Level::kOk,
        format("视图文件中有 %lu 个视图", static_cast<unsigned long>(names.size())), {},
        {Number("count", static_cast<std::int64_t>(names.size()))});

  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string id = "view:" + name;
    if (!seen.insert(name).second) {
      r.Add(id, Level::kWarning, format("视图 %s 重复, 只有第一个生效", name.c_str()),
            "删除或改名重复的视图", {Text("name", name), Bool("duplicate", true)});
      continue;
    }
    VIEWINFO info;
    if (!m.views.Find(name.c_str(), info)) {
      r.Add(id, Level::kWarning, format("视图 %s 查不到 (名称含控件不认的字符?)", name.c_str()),
            "改正视图名", {Text("name", name), Bool("found", false)});
      continue;
    }
    std::vector<Fact> facts = {Text("name", name), Bool("bound", info.ViewAssociateCheck == 1)};
    if (info.ViewAssociateCheck != 1) {
      r.Add(id, Level::kOk, format("视图 %s 没有绑定目录 (不生成图标)", name.c_str()), {}, facts);
      continue;
    }
    std::string folder = info.ViewAssociatePath;
    CPathHelper::Instance().ToBackslashes(folder);
    facts.push_back(Text("folder", folder));
    if (!IsCategoryNameAllowed(name)) {
      r.Add(id, Level::kWarning,
            format("视图 %s 绑定 %s, 但这个名称不能做图标目录, 控件不为它生成图标", name.c_str(),
                   folder.c_str()),
            "视图名不要以 \\ 或 / 开头, 不含 ':' 或 \"..\", 也不要是设备名", facts);
      continue;
    }
    // What the next tab click would do, without doing it. The plan lists the program folder;
    // it is listed here only when the plan stops before its listings. A folder whose listing
    // names no folder (a trailing blank, which the attributes drop) is gone for the click too.
    const SyncPlan plan = PlanCategorySync(name.c_str(), 0, &m.views);
    const bool present = !folder.empty() && is_folder(folder) &&
                         !(plan.runnable && plan.folder_state == ProgramFolderState::kMissing);
    facts.push_back(Bool("present", present));
    if (!present) {
      r.Add(id, Level::kProblem,
            format("视图 %s 绑定的目录 %s 不存在 (点击分类时会删除它的全部图标)", name.c_str(),
                   folder.c_str()),
            "恢复游戏目录, 或在视图文件中改正 ViewAssociatePath", facts);
      continue;
    }
    std::size_t programs = plan.programs;
    long unreadable = plan.folder_state == ProgramFolderState::kUnreadable ? plan.folder_error : 0;
    std::vector<std::string> listed;  // the folder's programs where the plan did not list them
    if (!plan.runnable) {
      long error = 0;
      CPathHelper::Instance().ListProgramFiles(listed, folder, &error);
      programs = listed.size();
      if (!err::is_not_found(error)) unreadable = error;  // "not found": a folder without entries
    }
    // A folder that is there and cannot be listed: the click makes and removes none of its icons.
    if (unreadable != 0) {
      facts.push_back(Number("error", unreadable));
      r.Add(id, Level::kProblem,
            format("视图 %s 绑定的目录 %s 无法读取 (%s), 点击分类时不会生成或删除它的图标",
                   name.c_str(), folder.c_str(), error_text(unreadable).c_str()),
            "检查目录的权限, 以及网络或磁盘是否正常", facts);
      continue;
    }
    facts.push_back(Number("programs", static_cast<std::int64_t>(programs)));
    std::string next;
    std::string advice;
    if (plan.runnable) {
      facts.push_back(Number("to_make", static_cast<std::int64_t>(plan.to_make)));
      facts.push_back(Number("to_remove", static_cast<std::int64_t>(plan.to_remove)));
      facts.push_back(Number("to_copy", static_cast<std::int64_t>(plan.to_copy)));
      facts.push_back(Number("to_remove_local", static_cast<std::int64_t>(plan.to_remove_local)));
      next = format("; 下次点击: 生成 %lu 个图标, 删除 %lu 个, 复制到本地 %lu 个, 删除本地 %lu 个",
                    static_cast<unsigned long>(plan.to_make),
                    static_cast<unsigned long>(plan.to_remove),
                    static_cast<unsigned long>(plan.to_copy),
                    static_cast<unsigned long>(plan.to_remove_local));
      if (plan.to_make > 0) advice = "可运行 VantoraAdmin sync 预先生成图标, 玩家点击时不必等待";
    }
    r.Add(id, Level::kOk,
          format("视图 %s 绑定 %s, 有 %lu 个程序%s", name.c_str(), folder.c_str(),
                 static_cast<unsigned long>(programs), next.c_str()),
          advice, facts);
    CheckShellIcons(r, name, folder, plan.runnable ? plan.program_files : listed);
  }
  if (m.net_root_found)
    CheckLeftoverIcons(r, "shared", join(join(m.net_root, "HalvMenu\\"), "Icon"), names);
  CheckLeftoverIcons(r, "local", join(GetModuleFolder(), "Icon"), names);
}

// ---- the peers ----

void check_companions(Report& r, const Machine& m) {
  // Adds no line of its own, since check_boot has already reported the unreadable install root as
  // a problem.
  if (!m.install_root_found) return;
  for (const char* name : {"VantoraS.dll", "VantoraC.dll"}) {
    const std::string path = m.install_root + "gamemenu\\" + name;
    std::vector<Fact> facts = {Text("path", path)};
    std::string image;
    // The whole image is read because its export table is parsed below. Any read error counts as
    // not present, not only a missing file.
    const long rc = platform().files->read_file(path.c_str(), &image);
    facts.push_back(Bool("present", rc == 0));
    if (rc != 0) {
      r.Add(std::string("companion:") + name, Level::kWarning,
            format("伴随模块 %s 不存在 (控件照常工作, 但页面不会按它的要求刷新)", path.c_str()),
            "安装菜单的伴随模块", facts);
      continue;
    }
    PeResources pe;
    // An image that does not parse leaves this list empty, so it is reported as lacking both
    // exports.
    std::vector<std::string> exports;
    if (pe.parse(image)) exports = pe.export_names();
    // Compares whole names with case, as Windows does when an export is looked up by name.
    auto has = [&](const char* e) {
      for (const std::string& x : exports)
        if (x == e) return true;
      return false;
    };
    const bool start = has("Exp_StartMemory"), stop = has("Exp_StopMemory");
    facts.push_back(Bool("Exp_StartMemory", start));
    facts.push_back(Bool("Exp_StopMemory", stop));
    if (start && stop) {
      r.Add(std::string("companion:") + name, Level::kOk,
            format("伴随模块 %s 有 Exp_StartMemory 和 Exp_StopMemory", path.c_str()), {}, facts);
    } else {
      // Only the absent names are appended: a module with Exp_StopMemory alone gives "
      // Exp_StartMemory" after the fixed text. Both exports must be there for the line to be in
      // order.
      r.Add(std::string("companion:") + name, Level::kWarning,
            format("伴随模块 %s 缺少导出%s%s", path.c_str(), start ? "" : " Exp_StartMemory",
                   stop ? "" : " Exp_StopMemory"),
            "换一个完整的伴随模块", facts);
    }
  }
}

void check_managers(Report& r, const Machine& m) {
  // Pairs each channel with whether this machine depends on it. That flag alone decides between
  // problem and warning when the channel does not open.
  struct Manager {
    const char* id;
    const char* title;
    const ChannelVariant* variant;
    bool needed;
  } managers[] = {
      // The administrator's page talks to the server manager on the café server (and announces
      // itself to it on a diskless client); the players' page needs the client manager's answer.
      {"server_manager", "服务端管理程序", &kServerChannel, !m.diskless},
      {"client_manager", "客户端管理程序", &kClientChannel, true},
  };
  for (const Manager& g : managers) {
    // A result of 0 means the channel could be opened, which is taken as the sign that the manager
    // runs; any other value is the error shown in the message.
    const long rc = ProbeChannel(*g.variant);
    std::vector<Fact> facts = {Text("mapping", g.variant->mapping),
                               Text("request_event", g.variant->request_event),
                               Text("answer_event", g.variant->answer_event),
                               Bool("present", rc == 0), Bool("needed", g.needed)};
    if (rc == 0) {
      r.Add(g.id, Level::kOk, format("%s在运行 (%s 可用)", g.title, g.variant->mapping), {}, facts);
    } else {
      facts.push_back(Number("error", rc));
      r.Add(g.id, g.needed ? Level::kProblem : Level::kWarning,
            format("%s的通道 %s 打不开: %s", g.title, g.variant->mapping, error_text(rc).c_str()),
            format("启动%s", g.title), facts);
    }
  }
}

void check_statistics(Report& r, const Machine& m) {
  if (!m.server_found) {
    r.Add("statistics", Level::kProblem, "没有服务器地址, 无法询问统计服务器", "先设置服务器地址");
    return;
  }
  std::vector<Fact> facts = {Text("address", m.server), Number("port", kStatServerPort)};
  CStatSocket socket;
  if (!socket.Open(m.server.c_str(), kStatServerPort)) {
    facts.push_back(Bool("answered", false));
    r.Add("statistics", Level::kProblem,
          format("无法为统计服务器 %s:%u 打开 UDP 套接字", m.server.c_str(),
                 unsigned{kStatServerPort}),
          "检查本机的网络设置 (Winsock)", facts);
    return;
  }
  GameCountMap table;
  std::vector<unsigned char> buffer(kStatRecvBufSize);
  ClockPort& clock = *platform().clock;
  const std::uint32_t start = clock.tick();
  const long rc = socket.QueryRank(table, buffer.data(), buffer.size());
  const std::uint32_t elapsed = clock.tick() - start;
  socket.Close();
  facts.push_back(Bool("answered", rc == 0));
  if (rc == 0) {
    facts.push_back(Number("ms", elapsed));
    facts.push_back(Number("games", static_cast<std::int64_t>(table.size())));
    r.Add("statistics", Level::kOk,
          format("统计服务器 %s:%u 在 %lu 毫秒内回答, %lu 个游戏", m.server.c_str(),
                 unsigned{kStatServerPort}, static_cast<unsigned long>(elapsed),
                 static_cast<unsigned long>(table.size())),
          {}, facts);
    return;
  }
  facts.push_back(Number("error", rc));
  std::string why = StatisticsFailure(rc, false);
  if (why.empty()) why = error_text(rc);
  r.Add("statistics", Level::kProblem,
        format("统计服务器 %s:%u %s", m.server.c_str(), unsigned{kStatServerPort}, why.c_str()),
        kStatisticsAdvice, facts);
}

// How many browser windows of each role are open, by their titles, as the window passes see them.
void check_windows(Report& r) {
  ComPort& com = *platform().com;
  // Any value that is not negative is a success, including the one for a thread already
  // initialised, and each success must be matched by an uninitialize call. After a failure none
  // may be made.
  const bool com_up = com.initialize_apartment() >= 0;
  std::unique_ptr<ShellWindowList> list;
  HResult hr = platform().browsers->open_shell_windows(&list);
  long count = 0;
  // Asked only when the list was opened and is there. The test after it also treats a success
  // without a list as a failure, so the loop never meets a null list.
  if (!hr::failed(hr) && list) hr = list->count(&count);
  if (hr::failed(hr) || !list) {
    r.Add("windows", Level::kWarning,
          format("无法列出浏览器窗口 (HRESULT 0x%08lX)", static_cast<unsigned long>(hr)),
          "检查 IE 浏览器和外壳窗口集合 (ShellWindows)", {Number("hresult", hr)});
  } else {
    int server = 0, client = 0;
    std::vector<Fact> facts;
    for (long i = 0; i < count; ++i) {
      std::unique_ptr<BrowserWindow> browser;
      // A window that is closing, or is no web page, can fail at any of these three steps. It is
      // skipped without ending the count, yet it remains part of the total shown.
      if (hr::failed(list->item(i, &browser)) || !browser) continue;
      std::unique_ptr<HtmlDocument> document;
      if (hr::failed(browser->html_document(&document)) || !document) continue;
      std::string title;
      bool has_title = false;
      if (hr::failed(document->title(&title, &has_title)) || !has_title) continue;
      // Only the first kRoleTitleBytes bytes decide, so text that follows them in a title does not
      // matter. The length test keeps shorter titles from counting; each comparison adds 0 or 1.
      const std::string head = title.substr(0, kRoleTitleBytes);
      server += head.size() == kRoleTitleBytes && head == kServerWindowTitle;
      client += head.size() == kRoleTitleBytes && head == kClientWindowTitle;
    }
    facts.push_back(Number("server_windows", server));
    facts.push_back(Number("client_windows", client));
    facts.push_back(Number("browser_entries", count));
    r.Add("windows", Level::kOk,
          format("浏览器窗口: \"%s\" %d 个, \"%s\" %d 个 (共 %ld 个外壳窗口)", kServerWindowTitle,
                 server, kClientWindowTitle, client, count),
          {}, facts);
  }
  // The list must be released while the apartment is still up, so it is dropped by hand here and
  // not at the end of the scope. The windows and documents have already gone with each pass of the
  // loop.
  list.reset();
  if (com_up) com.uninitialize();
}

// ---- the control's registration ----

// The default value of a key under HKEY_LOCAL_MACHINE, when the key and the value are there.
bool default_value(const std::string& key_path, std::string* value, RegistryView* view = nullptr) {
  RegistryKey key;
  if (key.open(key_path.c_str(), RegAccess::kPlain) != 0) return false;
  // Set as soon as the key opens, even if the value then cannot be read, so callers should use it
  // only after a true result.
  if (view) *view = key.view();
  char data[1024] = {};
  // One byte less than the buffer is offered, which leaves room for the terminator.
  std::uint32_t size = sizeof data - 1;
  if (key.query("", data, &size) != 0) return false;
  // A registry string need not be stored with a terminator, so one is written after the returned
  // size. The index is held to 1023, the last byte, should the size reach the buffer's length.
  data[size < sizeof data ? size : sizeof data - 1] = 0;
  *value = data;
  return true;
}

// False covers both a missing key and one that could not be opened for reading.
bool key_exists(const std::string& key_path) {
  RegistryKey key;
  return key.open(key_path.c_str(), RegAccess::kPlain) == 0;
}

// Compares the spelling without regard to ASCII case and asks nothing of the file system, so a
// short name and its long form count as different paths.
bool same_path(std::string a, std::string b) {
  LowercaseAscii(a);
  LowercaseAscii(b);
  return a == b;
}

// The regsvr32 that registers the 32-bit control: System32's, or on 64-bit Windows (where a key
// under SOFTWARE opens in the 32-bit view) SysWOW64's.
std::string regsvr32_path() {
  const char* root = std::getenv("SystemRoot");
  const std::string windows = root && *root ? root : "C:\\Windows";
  RegistryKey key;
  const bool wow64 =
      key.open("SOFTWARE", RegAccess::kPlain) == 0 && key.view() == RegistryView::k32Bit;
  return child_path(windows, wow64 ? "SysWOW64\\regsvr32.exe" : "System32\\regsvr32.exe");
}

// The one piece of advice for registering the control: the install root's gamemenu\ copy (where
// the click's icons are listed) when the install root is known, else the file registered now.
std::string register_advice(const Machine& m, const std::string& registered) {
  if (!m.install_root_found && registered.empty())
    return format("在控件所在的目录中以管理员身份运行 %s VantoraOcx.ocx", regsvr32_path().c_str());
  const std::string file =
      m.install_root_found ? m.install_root + "gamemenu\\VantoraOcx.ocx" : registered;
  std::string advice = format("以管理员身份运行 %s \"%s\"", regsvr32_path().c_str(), file.c_str());
  if (!is_file(file)) advice = format("把 VantoraOcx.ocx 放到 %s, 再", file.c_str()) + advice;
  return advice;
}

// A control registered from another folder than the install root's gamemenu\ gets one line: to
// register that one and run this program beside it. Otherwise, this program run from another
// folder than the control's: its dry run counts, and sync makes, the local copies beside itself.
void check_control_place(Report& r, const Machine& m, const std::string& server) {
  const std::string own_folder = GetModuleFolder();
  if (m.install_root_found) {
    const std::string folder = m.install_root + "gamemenu\\";
    const std::string expected = folder + "VantoraOcx.ocx";
    if (!same_path(expected, server)) {
      std::string advice = register_advice(m, server);
      if (!same_path(folder, own_folder))
        advice += format(", 再从 %s 运行 VantoraAdmin.exe", folder.c_str());
      r.Add("control_place", Level::kWarning,
            format("注册的控件不是 %s: 本地图标会放在 %s 旁边, 而客户端列的是安装目录下的 Icon",
                   expected.c_str(), server.c_str()),
            advice,
            {Text("expected", expected), Text("server", server), Text("admin_folder", own_folder)});
      return;
    }
  }
  std::string control_folder = server;
  remove_file_spec(control_folder);
  if (!control_folder.empty() && !gbk::ends_with_char(control_folder, '\\'))
    control_folder.push_back('\\');
  if (!same_path(control_folder, own_folder)) {
    r.Add("admin_place", Level::kWarning,
          format("VantoraAdmin 不在控件的目录 %s 中: 视图的\"复制到本地\"按 %s 计算, sync "
                 "也会把本地图标放在那里",
                 control_folder.c_str(), own_folder.c_str()),
          format("把 VantoraAdmin.exe 放到 %s 再运行", control_folder.c_str()),
          {Text("control_folder", control_folder), Text("admin_folder", own_folder)});
  }
}

void check_registration(Report& r, const Machine& m) {
  r.Section("registration", "控件注册");
  const std::string clsid_key = std::string("Software\\Classes\\CLSID\\") + kControlClsid;
  std::vector<Fact> facts = {Text("clsid", kControlClsid), Text("key", "HKLM\\" + clsid_key)};
  std::string server;
  RegistryView view = RegistryView::kOnly;
  if (!default_value(clsid_key + "\\InprocServer32", &server, &view)) {
    facts.push_back(Bool("registered", false));
    r.Add("control", Level::kProblem,
          format("控件 %s 没有注册 (32 位注册表中没有 HKLM\\%s\\InprocServer32)", kControlClsid,
                 clsid_key.c_str()),
          register_advice(m, {}), facts);
    return;
  }
  facts.push_back(Bool("registered", true));
  facts.push_back(Text("view", view_name(view)));
  facts.push_back(Text("server", server));
  const bool file = is_file(server);
  facts.push_back(Bool("server_present", file));
  if (!file) {
    r.Add("control", Level::kProblem,
          format("控件已注册为 %s (%s), 但这个文件不存在", server.c_str(), view_text(view)),
          register_advice(m, server), facts);
  } else {
    r.Add(
        "control", Level::kOk,
        format("控件已注册: %s (HKLM\\%s, %s)", server.c_str(), clsid_key.c_str(), view_text(view)),
        {}, facts);
  }
  if (file) check_control_place(r, m, server);

  std::string prog_clsid;
  const bool prog =
      default_value(std::string("Software\\Classes\\") + kControlProgId + "\\CLSID", &prog_clsid) &&
      prog_clsid == kControlClsid;
  r.Add("progid", prog ? Level::kOk : Level::kProblem,
        prog ? format("ProgID %s 指向控件", kControlProgId)
             : format("ProgID %s 没有指向 %s", kControlProgId, kControlClsid),
        prog ? std::string() : register_advice(m, server),
        {Text("progid", kControlProgId), Bool("ok", prog)});

  const std::string categories = clsid_key + "\\Implemented Categories\\";
  const bool scripting = key_exists(categories + kSafeForScripting);
  const bool initializing = key_exists(categories + kSafeForInitializing);
  std::vector<Fact> safe = {Bool("safe_for_scripting", scripting),
                            Bool("safe_for_initializing", initializing)};
  const std::string pages = format(
      "只对菜单自己的页面: 本机文件, 服务器 %s 的共享或 http(s) 页面, localhost 和 127.x.x.x",
      m.server_found ? m.server.c_str() : "(未知)");
  safe.push_back(Text("pages", pages));
  if (scripting && initializing) {
    r.Add("safety", Level::kOk, "标为可安全脚本化和可安全初始化; " + pages, {}, safe);
  } else {
    r.Add("safety", Level::kProblem,
          format("缺少类别%s%s: 浏览器会拦下页面对控件的脚本", scripting ? "" : " 可安全脚本化",
                 initializing ? "" : " 可安全初始化"),
          register_advice(m, server), safe);
  }
}

// ---- the other registry view ----

// A boot value the control reads from one view of 64-bit Windows while the other view holds
// another: both, since a tool of the disk software may have written the one the control skips.
void check_other_views(Report& r) {
  const struct {
    const char* id;
    ProbeValueSource source;
  } values[] = {{"install_root", InstallRootSource()},
                {"net_drive", NetDriveSource()},
                {"server_address", ServerAddressSource()}};
  // Values that differ only by letter case or a final backslash read the same.
  auto same = [](std::string a, std::string b) {
    while (gbk::ends_with_char(a, '\\')) a.pop_back();
    while (gbk::ends_with_char(b, '\\')) b.pop_back();
    return same_path(a, b);
  };
  for (const auto& v : values) {
    const ProbeViewValues both = ReadProbeViews(v.source);
    if (!both.used_read || !both.other_read || same(both.used, both.other)) continue;
    const char* used = view_text(v.source.view);
    const char* other = view_text(both.other_view);
    r.Add(std::string(v.id) + ":other_view", Level::kWarning,
          format("HKLM\\%s\\%s: 控件用的是%s中的 \"%s\", %s中是另一个值 \"%s\"", v.source.key,
                 v.source.value, used, both.used.c_str(), other, both.other.c_str()),
          format("控件只读%s的值; 如果%s中的值才对, 把它也写到%s中, 使两个视图一致", used, other,
                 used),
          {Text("key", std::string("HKLM\\") + v.source.key), Text("value", v.source.value),
           Text("used_view", view_name(v.source.view)), Text("used", both.used),
           Text("other_view", view_name(both.other_view)), Text("other", both.other)});
  }
}

}  // namespace

int RunCheck(const Options& options) {
  Report report;
  Machine machine;
  check_boot(report, machine);
  check_other_views(report);
  check_menu(report, machine);
  check_views(report, machine);
  report.Section("peers", "伴随模块与对端");
  check_companions(report, machine);
  check_managers(report, machine);
  check_statistics(report, machine);
  check_windows(report);
  check_registration(report, machine);
  BXMLFacade::FreeOnMakingThread();
  const std::string out = options.json ? report.Json() : report.Console();
  Out("%s", out.c_str());
  return report.ExitStatus();
}

}  // namespace vx::admin
