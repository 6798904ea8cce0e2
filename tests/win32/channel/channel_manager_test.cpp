// The channel against a real manager process and real named kernel objects.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "channel/manager_channel.h"
#include "win32/support/wine_support.h"

namespace vx {
namespace {

using test::ToolProcess;

// One row per channel: the object names, the send function that uses them and the wait in
// milliseconds that function allows an answer. Each test takes its row from GetParam(), so both
// channels face the same checks.
struct Variant {
  const char* name;
  const ChannelVariant* names;
  long (*send)(short, const char*, const char*);
  DWORD wait;
};

// The name is used twice: it goes to the manager as --variant and becomes the test's suffix, so it
// has to be unique and made of letters, digits or underscores.
const Variant kVariants[] = {
    {"server", &kServerChannel, &SendServerRequest, 600},
    {"client", &kClientChannel, &SendClientRequest, 1000},
};

class ChannelManagerTest : public ::testing::TestWithParam<Variant> {
 protected:
  // Starts the manager of this variant with extra arguments; its log goes to log_.
  void start(const std::string& arguments) {
    log_ = folder_.path() + "manager.log";
    manager_ = std::make_unique<ToolProcess>(
        "manager.exe", std::string("--variant ") + GetParam().name + " --log \"" + log_ + "\" " +
                           arguments + " --lifetime 30000");
    ASSERT_TRUE(manager_->ready());
  }
  long send(short command, const char* param, const char* text) {
    return GetParam().send(command, param, text);
  }
  std::string log() const { return test::read_text_file(log_); }

  // The view as the control left it (the manager keeps the mapping alive).
  std::string view_bytes() const {
    HANDLE m = OpenFileMappingA(FILE_MAP_READ, FALSE, GetParam().names->mapping);
    if (!m) return {};
    const char* v = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    // The length is explicit because the record holds zero bytes. A mapping that cannot be opened
    // or mapped gives an empty string, so callers check the size before they index.
    std::string bytes = v ? std::string(v, ManagerRequest::kViewSize) : std::string();
    if (v) UnmapViewOfFile(v);
    CloseHandle(m);
    return bytes;
  }

  // Declared before manager_ and so destroyed after it: the folder holding the log outlives the
  // process owner.
  test::TempFolder folder_;
  std::string log_;
  std::unique_ptr<ToolProcess> manager_;
};

TEST_P(ChannelManagerTest, NoManagerFailsAtOnceWithTheMissingObjectCode) {
  DWORD start = GetTickCount();
  EXPECT_EQ(send(2, nullptr, "RPG"), static_cast<long>(ERROR_FILE_NOT_FOUND));
  EXPECT_LT(GetTickCount() - start, 300u);
}

TEST_P(ChannelManagerTest, SilentManagerGivesZeroAfterTheVariantsWait) {
  // The manager is given 5 but stays silent, so a 0 from send can only mean that no answer
  // arrived.
  start("--silent --result 5");
  DWORD start = GetTickCount();
  EXPECT_EQ(send(3, nullptr, "RPG"), 0);
  DWORD elapsed = GetTickCount() - start;
  // For a wait of 600, an elapsed time from 580 to 2599 passes.
  EXPECT_GE(elapsed + 20, GetParam().wait);  // the tick counter's granularity
  EXPECT_LT(elapsed, GetParam().wait + 2000);
}

TEST_P(ChannelManagerTest, AnsweringManagerGivesItsResultAndSeesTheRequest) {
  start("--result 5");
  // 关联程序 and 游戏 are GBK bytes: B9 D8 C1 AA B3 CC D0 F2 and D3 CE CF B7.
  EXPECT_EQ(send(4, "关联程序", "游戏"), 5);
  EXPECT_NE(log().find("request command=4 param=\"\\xB9\\xD8\\xC1\\xAA\\xB3\\xCC\\xD0\\xF2\" "
                       "text=\"\\xD3\\xCE\\xCF\\xB7\" text_bytes=4"),
            std::string::npos)
      << log();
}

TEST_P(ChannelManagerTest, RecordBytesAfterALongerEarlierRequest) {
  start("--result 5");
  // Leaves 3000 text bytes in the view. The short request that follows has to clear them, or the
  // last check finds an 'a'.
  ASSERT_EQ(send(18, "other", std::string(3000, 'a').c_str()), 5);
  ASSERT_EQ(send(2, nullptr, "Item"), 5);
  std::string v = view_bytes();
  ASSERT_EQ(v.size(), ManagerRequest::kViewSize);
  // Command 2, then result 5, each as four little-endian bytes. The parameter takes bytes 8 to 267
  // and the text starts at 268.
  EXPECT_EQ(v.substr(0, 8), std::string("\x02\x00\x00\x00\x05\x00\x00\x00", 8));
  EXPECT_EQ(v.substr(8, 260), std::string(260, '\0'));
  EXPECT_EQ(v.substr(268, 5), std::string("Item\0", 5));
  EXPECT_EQ(v.find_first_not_of('\0', 272), std::string::npos);
}

TEST_P(ChannelManagerTest, LongestTextEndsOnTheViewsLastByte) {
  start("--result 0");
  // The longest text that leaves room for its zero. The log expects 1048307 bytes; with the zero
  // and the 268 bytes in front, that makes 1048576.
  std::string text(ManagerRequest::kTextSize - 1, 'x');
  ASSERT_EQ(send(2, "", text.c_str()), 0);
  std::string v = view_bytes();
  ASSERT_EQ(v.size(), ManagerRequest::kViewSize);
  EXPECT_EQ(v.substr(8, 260), std::string(260, '\0'));
  EXPECT_EQ(v[ManagerRequest::kViewSize - 2], 'x');
  EXPECT_EQ(v[ManagerRequest::kViewSize - 1], '\0');
  EXPECT_NE(log().find("text_bytes=1048307"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothVariants, ChannelManagerTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx
