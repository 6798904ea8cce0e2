// VantoraAdmin [check [--json] | sync [category ...] | stats [--json] [game ...] | --help]
//              [--log FILE]
#include <cstring>
#include <string>
#include <vector>

#include "admin/commands.h"
#include "admin/console.h"
#include "admin/run_log.h"
#include "platform/platform.h"

namespace {

// The commands, in the menu's language, with examples and the exit statuses.
void help() {
  vx::admin::Out(
      "VantoraAdmin: 网吧游戏菜单的管理程序\n"
      "\n"
      "VantoraAdmin check [--json]\n"
      "  检查本机上控件读取和联系的一切: 启动产品的注册表值 (键和注册表视图), 是否无盘客户机,\n"
      "  安装目录, 网络盘, 服务器地址; 菜单目录和配置文件 (不能解析时给出文件和行),\n"
      "  每个视图的游戏目录; 伴随模块, 两个管理程序, 统计服务器 (真实询问, 最多等 1 秒),\n"
      "  各角色的浏览器窗口, 控件的注册; 还有显示外壳图标的程序, 不属于任何视图的图标目录,\n"
      "  64 位 Windows 上另一个注册表视图中不同的值. 每行写明正常或问题所在以及处理办法.\n"
      "  --json  以 JSON (UTF-8) 输出同样的内容, 供脚本使用.\n"
      "  退出码: 0 菜单可以运行 (可能有警告), 1 缺少菜单运行所需的条件.\n"
      "  例: VantoraAdmin check\n"
      "      VantoraAdmin check --json > check.json\n"
      "\n"
      "VantoraAdmin sync [分类 ...]\n"
      "  在网吧服务器上, 用与管理员点击分类标签相同的步骤, 使每个 (或所列的) 绑定视图的共享图标\n"
      "  目录与其游戏目录一致, 之后的点击不必再等待. 显示进度, 结束时汇总; Ctrl+C 可随时\n"
      "  中止, 不留下写了一半的图标. 可在游戏更新后作为计划任务运行.\n"
      "  退出码: 0 全部完成, 1 有分类失败, 3 被 Ctrl+C 中止.\n"
      "  例: VantoraAdmin sync\n"
      "      VantoraAdmin sync 休闲游戏 网络游戏/RPG\n"
      "\n"
      "VantoraAdmin stats [--json] [游戏 ...]\n"
      "  像客户端页面一样询问统计服务器 (UDP 端口 5321, 1 秒内没有回答时再问一次), 按控件\n"
      "  人气排序的顺序列出每个游戏和它的点击数, 以及回答用了多少毫秒: 菜单中游戏的顺序由此而来\n"
      "  (点击数相同的游戏按控件排序规则的选法排, 不一定按名称; 这个选法取决于列表中所有的游戏,\n"
      "  所以要看某个菜单列表的顺序, 就列出那些游戏: 服务器不知道的游戏点击数为 0).\n"
      "  --json  以 JSON (UTF-8) 输出, 供脚本使用.\n"
      "  退出码: 0 服务器回答了, 1 没有回答 (或没有服务器地址).\n"
      "  例: VantoraAdmin stats\n"
      "      VantoraAdmin stats 扫雷 记事本 写字板\n"
      "      VantoraAdmin stats --json > stats.json\n"
      "\n"
      "--log 文件  (每个命令均可) 同时把每一行输出加上时间追加到该文件: 开始, 每个分类的结果,\n"
      "  失败的程序, 结束及退出码. 例: VantoraAdmin sync --log D:\\Halv\\sync.log\n"
      "\n"
      "VantoraAdmin --help  显示本说明. 命令行有误时退出码为 2.\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vx::admin;
  // Messages the control would show in a box are written to the console instead.
  static ConsoleUserInterface console_ui;
  vx::Platform ports;
  ports.ui = &console_ui;
  vx::install_platform(ports);
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "/?")) {
    help();
    return argc < 2 ? kExitUsage : kExitOk;
  }
  // --log FILE (any command): the run's lines are appended to FILE as well.
  std::string log_path, command_line = "VantoraAdmin";
  std::vector<char*> args(argv, argv + argc);
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (std::strcmp(args[i], "--log")) continue;
    if (i + 1 >= args.size()) {
      Err("--log 后面缺少日志文件名\n\n");
      help();
      return kExitUsage;
    }
    log_path = args[i + 1];
    args.erase(args.begin() + i, args.begin() + i + 2);
    break;
  }
  argc = int(args.size());
  argv = args.data();
  for (int i = 1; i < argc; ++i) command_line += std::string(" ") + argv[i];

  Options options;
  const std::string command = argv[1];
  if (command != "check" && command != "sync" && command != "stats") {
    Err("不认识的命令: %s\n\n", command.c_str());
    help();
    return kExitUsage;
  }
  for (int i = 2; i < argc; ++i) {
    if ((command == "check" || command == "stats") && !std::strcmp(argv[i], "--json")) {
      options.json = true;
    } else if (command == "sync" && argv[i][0] != '-') {
      options.categories.push_back(argv[i]);
    } else if (command == "stats" && argv[i][0] != '-') {
      options.games.push_back(argv[i]);
    } else {
      Err("%s 不认识的参数: %s\n\n", command.c_str(), argv[i]);
      help();
      return kExitUsage;
    }
  }
  RunLog log;
  if (!log_path.empty()) {
    if (!log.Open(log_path, command_line)) {
      Err("无法打开日志文件 %s（目录不存在或没有写入权限）。\n", log_path.c_str());
      return kExitUsage;
    }
    SetActiveRunLog(&log);
  }
  int status = command == "check"  ? RunCheck(options)
               : command == "sync" ? RunSync(options)
                                   : RunStats(options);
  if (log.is_open()) {
    SetActiveRunLog(nullptr);
    // An incomplete log is no trace of the run: say so, and a run that went well ends with a
    // problem, so that the scheduled task's result shows it.
    if (!log.Close(status)) {
      Err("无法写完日志文件 %s（磁盘已满或不能写入），本次运行的记录不完整。\n", log_path.c_str());
      if (status == kExitOk) status = kExitProblem;
    }
  }
  return status;
}
