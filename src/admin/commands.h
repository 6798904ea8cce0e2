// The commands of VantoraAdmin.exe. Each returns the program's exit status.
#pragma once

#include <string>
#include <vector>

namespace vx::admin {

// Exit statuses shared by both commands.
enum ExitStatus : int {
  kExitOk = 0,           // the menu can run / every category was brought in line
  kExitProblem = 1,      // something the menu needs is missing / a category failed
  kExitUsage = 2,        // the command line was not understood
  kExitInterrupted = 3,  // sync stopped by Ctrl+C (nothing half-written left)
};

struct Options {
  bool json = false;                    // check, stats: write the facts as JSON
  std::vector<std::string> categories;  // sync: only these views (all bound views when empty)
  std::vector<std::string> games;       // stats: the games of a menu's list (the whole table
                                        // when empty)
};

// `VantoraAdmin check [--json]`: the report of what the control reads and talks to here.
int RunCheck(const Options& options);

// `VantoraAdmin sync [category ...]`: every (or each named) bound view's shared icon folder
// brought in line with its program folder by the tab click's passes.
int RunSync(const Options& options);

// `VantoraAdmin stats [--json] [game ...]`: the statistics server's click counts in the
// popularity order, of the whole table or of the games named.
int RunStats(const Options& options);

}  // namespace vx::admin
