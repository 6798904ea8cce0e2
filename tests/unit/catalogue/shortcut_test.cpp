// Shortcut resolution: which paths are taken for shortcuts, and what a shortcut gives.
#include "config/shortcut.h"

#include <gtest/gtest.h>

#include "doubles/fake_shell.h"
#include "platform/platform.h"

namespace vx {
namespace {

// The last three letters decide, in either case and without a dot: xlnk is asked for as well,
// while nk is too short. A link the shell does not know gives an empty result, not the path
// itself.
TEST(ResolveShortcut, OnlyPathsEndingInLnkGoToTheShell) {
  test::FakeShell shell;
  shell.links["C:\\Games\\Game.LNK"] = "\\\\server\\games\\game.exe";
  Platform p;
  p.shell = &shell;
  ScopedPlatform scope(p);
  struct {
    const char* path;
    const char* result;
    bool asks_shell;
  } cases[] = {
      {"C:\\Games\\run.exe", "C:\\Games\\run.exe", false},
      {"C:\\Games\\Game.LNK", "\\\\server\\games\\game.exe", true},
      {"C:\\Games\\xlnk", "", true},
      {"C:\\Games\\broken.lnk", "", true},
      {"C:\\Games\\a.lnk.txt", "C:\\Games\\a.lnk.txt", false},
      {"nk", "nk", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    // The fake collects its questions over the whole test, so each case has to start from an empty
    // list.
    shell.links_asked.clear();
    EXPECT_EQ(ResolveShortcut(c.path), c.result) << c.path;
    EXPECT_EQ(shell.links_asked.size(), c.asks_shell ? 1u : 0u) << c.path;
  }
  EXPECT_EQ(ResolveShortcut(nullptr), "");
}

// Means something only with the platform's own shell in place, hence the skip for another one.
TEST(ResolveShortcut, NativelyLinksStayUnresolved) {
  if (native_platform().shell != platform().shell) GTEST_SKIP() << "a shell is installed";
#ifdef _WIN32
  GTEST_SKIP() << "the Win32 shell resolves links (tests/win32/icons)";
#else
  EXPECT_EQ(ResolveShortcut("Z:\\tmp\\game.lnk"), "");
#endif
}

}  // namespace
}  // namespace vx
