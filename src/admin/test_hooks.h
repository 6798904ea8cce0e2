// The points at which a test build of the program lets a test act on a run. The program as
// shipped links test_hooks.cpp, which does nothing at any of them and reads no environment; the
// test build (vx_admin_test_build) links the hooks of tests/e2e/admin_sync/ in its place.
#pragma once

#include <cstddef>

namespace vx::admin {

// A sync run has made (or tried) `icons` icons so far, over the whole run.
void OnSyncIconsMade(std::size_t icons);

}  // namespace vx::admin
