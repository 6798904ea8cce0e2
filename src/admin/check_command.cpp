// Placeholder of the branch the two commands are built on; replaced before it lands.
#include "admin/commands.h"
#include "admin/console.h"

namespace vx::admin {

int RunCheck(const Options&) {
  Err("check: not built yet\n");
  return kExitProblem;
}

}  // namespace vx::admin
