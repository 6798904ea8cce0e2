/*
 * Gives the sync run's progress hook an empty body here.
 */
#include "admin/test_hooks.h"

namespace vx::admin {

void OnSyncIconsMade(std::size_t) {}

}  // namespace vx::admin
