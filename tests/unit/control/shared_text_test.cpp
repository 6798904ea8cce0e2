#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "control/module_state.h"

namespace vx {
namespace {

TEST(SharedText, ReadersSeeACompleteNameOrAnEmptyBuffer) {
  const std::string a(259, 'a');
  const std::string b(100, 'b');
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      StoreLastGameName(i % 2 ? a.c_str() : b.c_str());
      if (i % 3 == 0) ClearLastGameName();
      StoreRoleTitle(i % 2 ? b.c_str() : a.c_str());
    }
    stop = true;
  });
  long seen = 0;
  while (!stop) {
    PathBuffer name = LoadLastGameName();
    std::string s(name.view());
    ASSERT_TRUE(s.empty() || s == a || s == b) << s.size();
    PathBuffer title = LoadRoleTitle();
    std::string t(title.view());
    ASSERT_TRUE(t.empty() || t == a || t == b) << t.size();
    ++seen;
  }
  writer.join();
  EXPECT_GT(seen, 0);
}

TEST(SharedText, LongNamesAreCutTo259BytesOnACharacterBoundary) {
  std::string name = std::string(258, 'x') + "\x9C\x5C";  // 淺 would need bytes 258 and 259
  StoreLastGameName(name.c_str());
  EXPECT_EQ(LoadLastGameName().view(), std::string(258, 'x'));
  StoreLastGameName("short");
  PathBuffer now = LoadLastGameName();
  EXPECT_EQ(now.view(), "short");
  for (std::size_t i = 5; i < now.capacity(); ++i) ASSERT_EQ(now.bytes()[i], 0) << i;
  ClearLastGameName();
  EXPECT_TRUE(LoadLastGameName().empty());
}

}  // namespace
}  // namespace vx
