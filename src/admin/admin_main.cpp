// VantoraAdmin [check [--json] | sync [category ...] | --help]
#include <cstring>
#include <string>

#include "admin/commands.h"
#include "admin/console.h"
#include "platform/platform.h"

namespace {

void help() {
  vx::admin::Out(
      "VantoraAdmin check [--json]\n"
      "VantoraAdmin sync [category ...]\n");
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
  Options options;
  const std::string command = argv[1];
  for (int i = 2; i < argc; ++i) {
    if (command == "check" && !std::strcmp(argv[i], "--json")) {
      options.json = true;
    } else if (command == "sync" && argv[i][0] != '-') {
      options.categories.push_back(argv[i]);
    } else {
      help();
      return kExitUsage;
    }
  }
  if (command == "check") return RunCheck(options);
  if (command == "sync") return RunSync(options);
  help();
  return kExitUsage;
}
