/*
 * Checks write_all against a writer that follows a script. Each case gives the counts the writer
 * reports, and the outcome, the bytes kept and the number of calls show whether the loop went on
 * or stopped. No request may exceed the block size of 8.
 */
#include "platform/write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx {
namespace {

// A writer that answers each call with the next scripted count (a negative one fails), then
// writes whatever it is asked; it keeps the bytes it was given.
struct ScriptedWriter {
  explicit ScriptedWriter(std::vector<long> a) : answers(std::move(a)) {}
  std::vector<long> answers;
  std::string written;
  std::vector<std::size_t> asked;
  int calls = 0;

  long operator()(const char* data, std::size_t n) {
    ++calls;
    asked.push_back(n);
    long wrote =
        calls <= static_cast<int>(answers.size()) ? answers[calls - 1] : static_cast<long>(n);
    // A scripted count may be larger than n; the min keeps the append inside the bytes passed in.
    if (wrote > 0) written.append(data, std::min<std::size_t>(n, static_cast<std::size_t>(wrote)));
    return wrote;
  }
};

TEST(WriteAll, ShortWritesAreContinuedAndAStallOrAFailureEndsTheLoop) {
  const std::string bytes = "0123456789abcdefghij";  // 20 bytes
  struct Case {
    const char* what;
    std::vector<long> answers;
    WriteAll outcome;
    std::string written;
    int calls;
  };
  // With {3, 1, 8}, the first three calls take 12 of the 20 bytes and the unscripted fourth takes
  // the last 8.
  const Case cases[] = {
      {"whole writes, in blocks of 8", {}, WriteAll::kWritten, bytes, 3},
      {"short writes continued", {3, 1, 8}, WriteAll::kWritten, bytes, 4},
      {"a failure ends it", {8, -1}, WriteAll::kFailed, bytes.substr(0, 8), 2},
      {"success with no byte written ends it",
       {5, 0},
       WriteAll::kNoProgress,
       bytes.substr(0, 5),
       2},
      {"more bytes than asked end it", {9}, WriteAll::kNoProgress, bytes.substr(0, 8), 1},
  };
  for (const Case& c : cases) {
    ScriptedWriter writer(c.answers);
    // std::ref passes the writer itself, so its records can be read afterwards.
    EXPECT_EQ(write_all(bytes, 8, std::ref(writer)), c.outcome) << c.what;
    EXPECT_EQ(writer.written, c.written) << c.what;
    EXPECT_EQ(writer.calls, c.calls) << c.what;
    for (std::size_t n : writer.asked) EXPECT_LE(n, 8u) << c.what;
  }
}

TEST(WriteAll, NothingToWriteWritesNothing) {
  // A call would get 0 and end in kNoProgress.
  ScriptedWriter writer({0});
  EXPECT_EQ(write_all("", 8, std::ref(writer)), WriteAll::kWritten);
  EXPECT_EQ(writer.calls, 0);
}

}  // namespace
}  // namespace vx
