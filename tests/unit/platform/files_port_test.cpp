// The real file and clock ports of the target against its own file system and clock: how a
// replacement fails, that a new file never takes over one that is there, and the system time
// as a file time. Natively these are the POSIX ports, which must answer as Windows does; under
// Wine the Win32 ports answer as Wine does.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/paths.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

class FilesPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  FilePort& files() { return *native_platform().files; }
  std::string path(const std::string& name) const { return folder_.path() + name; }
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(files().write_file(path(name).c_str(), bytes), 0) << name;
  }
  // The file's bytes, or "(none)" when it cannot be read.
  std::string read(const std::string& name) {
    std::string bytes;
    return files().read_file(path(name).c_str(), &bytes) == 0 ? bytes : "(none)";
  }

  test::TempFolder folder_;
};

TEST_F(FilesPortTest, AReplacementTakesTheWholeFileOrFailsAsWindowsAnswers) {
  write("old.pak", std::string(5000, 'o'));
  write("new.pak", "new");
  EXPECT_EQ(files().replace_file(path("new.pak").c_str(), path("old.pak").c_str()), 0);
  EXPECT_EQ(read("old.pak"), "new") << "replaced whole, nothing of the old file left";
  EXPECT_EQ(read("new.pak"), "(none)");

  ASSERT_EQ(files().create_directory(path("folder").c_str()), 0);
  write("staged", "staged");
  struct Case {
    const char* name;
    std::string from, to;
    long rc;
  } cases[] = {
      {"no such file", "missing", "old.pak", err::kFileNotFound},
      {"no folder for the file", "nowhere\\staged", "old.pak", err::kPathNotFound},
      {"no folder for the new name", "staged", "nowhere\\old.pak", err::kPathNotFound},
      {"a folder of the new name", "staged", "folder", err::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files().replace_file(path(c.from).c_str(), path(c.to).c_str()), c.rc);
    EXPECT_EQ(read("staged"), "staged");
    EXPECT_EQ(read("old.pak"), "new");
  }
}

TEST_F(FilesPortTest, AReadOnlyFileIsNotReplaced) {
  write("old.pak", "old");
  write("staged", "staged");
  ASSERT_TRUE(test::set_read_only(path("old.pak")));
  ASSERT_NE(files().attributes(path("old.pak").c_str()) & fattr::kReadOnly, 0u);
  const long rc = files().replace_file(path("staged").c_str(), path("old.pak").c_str());
  if (rc == 0 && test::running_under_wine())
    GTEST_SKIP() << "Wine 8 replaces a read-only file, as the superuser or not (Windows answers "
                    "ERROR_ACCESS_DENIED)";
  EXPECT_EQ(rc, err::kAccessDenied);
  EXPECT_EQ(read("old.pak"), "old");
  EXPECT_EQ(read("staged"), "staged");
}

TEST_F(FilesPortTest, ANewFileNeverTakesOverOneThatIsThere) {
  write("theirs", "their bytes");
  struct Case {
    const char* name;
    std::string file;
    long rc;
    bool created;
    std::string after;
  } cases[] = {
      {"a free name", "mine", 0, true, "my bytes"},
      {"a file is there", "theirs", err::kFileExists, false, "their bytes"},
      {"no such folder", "nowhere\\mine", err::kPathNotFound, false, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool created = !c.created;
    EXPECT_EQ(files().write_new_file(path(c.file).c_str(), "my bytes", &created), c.rc);
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(read(c.file), c.after);
  }
}

// The sized read: room in front, the file's bytes behind it, and every byte handed to the sink
// exactly once, at its offset, in order, in large blocks.
TEST_F(FilesPortTest, ASizedReadHoldsTheFileBehindTheRoomAndHandsOnEveryBlock) {
  std::string big(3 * (1u << 20) + 5, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 9));
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t front;
  } cases[] = {
      {"empty", "", 24}, {"small", "<x/>", 24}, {"no room", "abc", 0}, {"several blocks", big, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("src", c.bytes);
    std::string seen;
    std::size_t blocks = 0;
    std::string out = "old";
    ASSERT_EQ(files().read_file_denying_writers_sized(
                  path("src").c_str(), c.front, &out,
                  [&](const char* block, std::size_t size, std::uint64_t offset) {
                    EXPECT_EQ(offset, seen.size());
                    seen.append(block, size);
                    ++blocks;
                  }),
              0);
    EXPECT_EQ(out, std::string(c.front, '\0') + c.bytes);
    EXPECT_EQ(seen, c.bytes);
    EXPECT_LE(blocks, c.bytes.size() / (1u << 20) + 1);
  }
  std::string out;
  EXPECT_EQ(files().read_file_denying_writers_sized(path("missing").c_str(), 24, &out, nullptr),
            err::kFileNotFound);
}

TEST(ClockPortTest, TheSystemTimeIsAFileTimeInUtc) {
  // 100-nanosecond units since 1 January 1601; the C library counts seconds since 1970.
  constexpr std::uint64_t kUnits = 10000000, k1601To1970 = 11644473600ull;
  const std::int64_t before = std::time(nullptr);
  const std::uint64_t ft = native_platform().clock->system_file_time();
  const std::int64_t after = std::time(nullptr);
  const std::int64_t seconds = static_cast<std::int64_t>(ft / kUnits - k1601To1970);
  EXPECT_GE(seconds, before - 1);
  EXPECT_LE(seconds, after + 1);
  // Two readings a little apart are a little apart in 100-nanosecond units.
  const std::uint64_t later = native_platform().clock->system_file_time();
  EXPECT_GE(later, ft);
  EXPECT_LT(later - ft, 10 * kUnits);
}

}  // namespace
}  // namespace vx
