// The peers' stand-ins run until they are stopped; --lifetime is the only way they end by
// themselves (besides the manager's --count).
#include <gtest/gtest.h>

#include <string>

#include "win32/support/wine_support.h"

namespace vx::test {
namespace {

struct Tool {
  const char* name;
  const char* program;
  const char* arguments;  // before the log's "--log <file>"
};

const Tool kTools[] = {
    {"manager", "manager.exe", "--variant client --result 0"},
    {"statsd", "statsd.exe", "--port 0"},
};

class ToolLifetimeTest : public ::testing::TestWithParam<Tool> {
 protected:
  std::string arguments(const char* log) const {
    return std::string(GetParam().arguments) + " --log \"" + folder_.path() + log + "\"";
  }
  TempFolder folder_;
};

TEST_P(ToolLifetimeTest, EndsByItselfOnlyAfterTheLifetimeAskedFor) {
  ToolProcess unbounded(GetParam().program, arguments("unbounded.log"));
  ToolProcess bounded(GetParam().program, arguments("bounded.log") + " --lifetime 300");
  ASSERT_TRUE(unbounded.ready());
  ASSERT_TRUE(bounded.ready());
  EXPECT_EQ(bounded.wait_exit(20000), 0);
  // Started before the bounded one, it is still running once that one has ended.
  EXPECT_EQ(unbounded.wait_exit(0), -1);
}

INSTANTIATE_TEST_SUITE_P(StandIns, ToolLifetimeTest, ::testing::ValuesIn(kTools),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::test
