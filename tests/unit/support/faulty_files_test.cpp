// The file port that fails on demand: which calls a fault takes, and that every other call
// reaches the real file system unchanged. Tests of failure paths elsewhere rely on both.
#include "doubles/faulty_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "support/temp_folder.h"

namespace vx::test {
namespace {

// Each test arms a fault with fail(), makes calls through files_, then reads the outcome from the
// return code and from the call log. injected() looks only at the log's last entry, so it has to
// be asked right after the call in question, before another one is made. The rows of a table share
// one port, and clear_faults() between them keeps one row's fault from deciding the next row's
// result.
class FaultyFilesTest : public ::testing::Test {
 protected:
  // With an empty folder path, names such as "a.pak" would be relative and land in the current
  // directory. A fatal failure here keeps the test body from running.
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  // Whether the latest call failed by a fault.
  bool injected() const { return !files_.calls().empty() && files_.calls().back().injected; }

  TempFolder folder_;
  FaultyFiles files_;
};

TEST_F(FaultyFilesTest, AFaultTakesTheCallsItsScheduleNames) {
  struct {
    const char* schedule;
    int n;  // 0: every call; > 0: on the nth call; < 0: from the -nth call on
    std::vector<bool> fails;
  } cases[] = {
      {"every call", 0, {true, true, true, true}},
      {"on call 2", 2, {false, true, false, false}},
      {"from call 3", -3, {false, false, true, true}},
  };
  const std::string path = folder_.path() + "a.pak";
  for (const auto& c : cases) {
    // Path and operation are the same in every row, so a fault left over from "every call" could
    // fail writes the next row expects to succeed.
    files_.clear_faults();
    // A fault left as fail() returns it takes every matching call; on_call() and from_call()
    // narrow it. For n = -3 the call is from_call(3): writes 1 and 2 return 0, writes 3 and 4
    // return kAccessDenied.
    FaultyFiles::Fault& fault = files_.fail(FileOp::kWrite, path, err::kAccessDenied);
    if (c.n > 0) fault.on_call(c.n);
    if (c.n < 0) fault.from_call(-c.n);
    for (std::size_t i = 0; i < c.fails.size(); ++i) {
      EXPECT_EQ(files_.write_file(path.c_str(), "x"), c.fails[i] ? err::kAccessDenied : 0)
          << c.schedule << ", call " << i + 1;
      // Placed between the writes to disturb the count: if it were counted, the second write would
      // be call 3 and "on call 2" would miss it.
      files_.attributes(path.c_str());
      EXPECT_FALSE(injected()) << "another operation on the path is neither failed nor counted";
    }
  }
}

TEST_F(FaultyFilesTest, PathsMatchAsWindowsComparesNames) {
  struct {
    std::string fault, call;
    bool matches;
  } cases[] = {
      {"X:\\HalvMenu\\Pak.xml", "x:\\halvmenu\\PAK.XML", true},
      {"X:\\HalvMenu\\Pak.xml", "X:\\HalvMenu\\Pak.xml2", false},
      {"X:\\HalvMenu\\Pak.xml", "X:\\HalvMenu", false},
      // 81 41 and 81 61 are two double-byte characters, not one in two cases.
      {"X:\\\x81\x41", "X:\\\x81\x61", false},
      {"X:\\\x81\x41"
       "a",
       "x:\\\x81\x41"
       "A",
       true},
  };
  for (const auto& c : cases) {
    files_.clear_faults();
    files_.fail(FileOp::kAttributes, c.fault, err::kAccessDenied);
    // The result is dropped because the X: path need not exist, so the real call may fail as well.
    // Only the injected flag tells the two failures apart.
    files_.attributes(c.call.c_str());
    EXPECT_EQ(injected(), c.matches) << c.fault << " / " << c.call;
  }
}

TEST_F(FaultyFilesTest, ACopyFaultNamesEitherEndOfTheCopy) {
  const std::string from = folder_.path() + "from.ico", to = folder_.path() + "to.ico";
  // The source really exists, so nothing but the fault stands in the way of the copy.
  ASSERT_EQ(files_.write_file(from.c_str(), "icon"), 0);
  for (const std::string& end : {from, to}) {
    files_.clear_faults();
    files_.fail(FileOp::kCopy, end, err::kAccessDenied);
    EXPECT_EQ(files_.copy_file(from.c_str(), to.c_str(), false), err::kAccessDenied) << end;
  }
  // Nothing else in this test writes the target, so its presence would mean that one of the two
  // copies got through.
  EXPECT_EQ(files_.attributes(to.c_str()), fattr::kInvalid) << "a failed copy made nothing";
}

TEST_F(FaultyFilesTest, WithoutAFaultEveryCallReachesTheFileSystem) {
  const std::string a = folder_.path() + "a.txt", b = folder_.path() + "b.txt";
  const std::string sub = folder_.path() + "sub";
  EXPECT_EQ(files_.write_file(a.c_str(), "text"), 0);
  EXPECT_EQ(files_.copy_file(a.c_str(), b.c_str(), true), 0);
  std::string read;
  EXPECT_EQ(files_.read_file(b.c_str(), &read), 0);
  EXPECT_EQ(read, "text");
  EXPECT_EQ(files_.create_directory(sub.c_str()), 0);
  EXPECT_NE(files_.attributes(sub.c_str()) & fattr::kDirectory, 0u);
  EXPECT_EQ(files_.delete_file(a.c_str()), 0);
  std::vector<DirEntry> entries;
  EXPECT_EQ(files_.find((folder_.path() + "*.txt").c_str(), &entries), 0);
  // a.txt is deleted by now and "sub" does not fit the pattern, which leaves b.txt alone.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "b.txt");
  std::string loader;
  EXPECT_EQ(files_.loader_path(b.c_str(), &loader), 0);
  EXPECT_FALSE(loader.empty());

  // The log is copied here, so the refused copy made further down does not add to the eight calls
  // checked below.
  const std::vector<FileCall> calls = files_.calls();
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[1].op, FileOp::kCopy);
  EXPECT_EQ(calls[1].path, a);
  EXPECT_EQ(calls[1].to, b);
  for (const FileCall& c : calls) {
    EXPECT_EQ(c.result, 0) << to_string(c.op) << " " << c.path;
    EXPECT_FALSE(c.injected);
  }
  const long refused = files_.copy_file(a.c_str(), b.c_str(), true);  // b is there, a is not
  // Two things are wrong with this copy and either may supply the code, so the test asks only for
  // a nonzero value and for the same value in the log.
  EXPECT_NE(refused, 0);
  EXPECT_EQ(files_.calls().back().result, refused) << "the real port's own error is recorded";
  EXPECT_FALSE(files_.calls().back().injected);
}

}  // namespace
}  // namespace vx::test
