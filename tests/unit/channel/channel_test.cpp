/*
 * Runs the request channel against a scripted kernel, once for the server sender and once for the
 * client sender. A test starts a fake manager under the variant's object names, sends through the
 * variant's function, then checks the returned code, the view bytes the manager saw, the waits and
 * the handles left open. The fixture installs its kernel and clock as the platform ports, which is
 * how the code under test reaches them. Some tests lay a second ScopedPlatform over these to work
 * on a fresh kernel.
 */
#include <gtest/gtest.h>

#include <string>

#include "channel/manager_channel.h"
#include "doubles/fake_clock.h"
#include "doubles/fake_kernel.h"
#include "platform/errors.h"
#include "platform/platform.h"

namespace vx {
namespace {

using test::FakeKernel;
using test::SeenRequest;

constexpr std::size_t kParam = ManagerRequest::kParamOffset;
constexpr std::size_t kText = ManagerRequest::kTextOffset;
constexpr std::size_t kView = ManagerRequest::kViewSize;

// The wait is written out here, not read from the channel's code, so a changed timeout in either
// sender fails a test.
struct Variant {
  const char* name;
  const ChannelVariant* names;
  long (*send)(short, const char*, const char*);
  std::uint32_t wait;
};

const Variant kVariants[] = {
    {"server", &kServerChannel, &SendServerRequest, 600},
    {"client", &kClientChannel, &SendClientRequest, 1000},
};

class ChannelTest : public ::testing::TestWithParam<Variant> {
 protected:
  // A size below kView gives a mapping too short for the record.
  void start(FakeKernel::Manager manager, std::size_t size = kView) {
    const ChannelVariant& n = *GetParam().names;
    kernel_.start_manager(n.mapping, n.request_event, n.answer_event, std::move(manager), size);
  }
  // The second member of Answer says whether the manager signals its answer; with false the sender
  // runs into its timeout.
  void start_answering(std::int32_t result) {
    start([result](const SeenRequest&) { return FakeKernel::Answer{result, true}; });
  }
  long send(short command, const char* param, const char* text) {
    return GetParam().send(command, param, text);
  }
  // Needs at least one request that reached the manager: back() of an empty list is undefined.
  SeenRequest last() const { return kernel_.requests().back(); }

  test::FakeClock clock_;
  FakeKernel kernel_{&clock_};
  // Declared last because it holds pointers to kernel_ and clock_: members are destroyed in
  // reverse order, so the ports go first.
  ScopedPlatform ports_{Platform{.kernel = &kernel_, .clock = &clock_}};
};

TEST_P(ChannelTest, NoManagerFailsAtOnceWithTheMissingObjectCode) {
  EXPECT_EQ(send(2, nullptr, "RPG"), err::kFileNotFound);
  EXPECT_TRUE(kernel_.waits().empty());
  EXPECT_EQ(kernel_.open_handles(), 0);
}

// The scripted 7 must not come back, since its answer is not signalled.
TEST_P(ChannelTest, UnansweredRequestGivesZeroAfterTheVariantsWait) {
  start([](const SeenRequest&) { return FakeKernel::Answer{7, false}; });
  EXPECT_EQ(send(3, nullptr, "RPG"), 0);
  ASSERT_EQ(kernel_.waits().size(), 1u);
  EXPECT_EQ(kernel_.waits()[0], GetParam().wait);
}

TEST_P(ChannelTest, ManagersResultIsReturned) {
  // A negative value, zero and the largest 32-bit value must all pass through unchanged.
  for (std::int32_t result : {5, -7, 0, 0x7FFFFFFF}) {
    FakeKernel kernel;
    ScopedPlatform ports(Platform{.kernel = &kernel});
    const ChannelVariant& n = *GetParam().names;
    kernel.start_manager(n.mapping, n.request_event, n.answer_event, [result](const SeenRequest&) {
      return FakeKernel::Answer{result, true};
    });
    EXPECT_EQ(send(21, "cap", "text"), result);
    // An answered 0 and a timeout both return 0; the empty wait list tells them apart.
    EXPECT_TRUE(kernel.waits().empty());
  }
}

// The manager is running, so the -1 comes from the null text and not from a missing object.
TEST_P(ChannelTest, NullTextOpensNothing) {
  start_answering(5);
  EXPECT_EQ(send(4, "x", nullptr), -1);
  EXPECT_TRUE(kernel_.requests().empty());
}

TEST_P(ChannelTest, RecordLayout) {
  start_answering(0);
  // 关联程序 and 游戏 are GBK here.
  ASSERT_EQ(send(20, "关联程序", "游戏"), 0);
  SeenRequest r = last();
  // The command is stored low byte first, so 20 reads as 20, 0 and the two bytes after it stay
  // zero.
  EXPECT_EQ(r.view[0], 20);
  EXPECT_EQ(r.view[1], 0);
  EXPECT_EQ(r.view[2], 0);
  EXPECT_EQ(r.view[3], 0);
  EXPECT_EQ(r.view[4], 0) << "nResult is zero when the control has written the request";
  EXPECT_EQ(r.param, "关联程序");
  // Four GBK characters of two bytes each make 8, which puts the terminating zero at kParam + 8.
  EXPECT_EQ(r.param.size(), 8u);
  EXPECT_EQ(r.view[kParam + 8], 0);
  EXPECT_EQ(r.text, "游戏");
  // The text is two GBK characters, 4 bytes, so everything from kText + 4 to the end of the view
  // must be zero.
  for (std::size_t i = kText + 4; i < kView; ++i) ASSERT_EQ(r.view[i], 0) << i;
}

TEST_P(ChannelTest, NoParameterLeavesTheParameterFieldZero) {
  start_answering(0);
  for (const char* param : {static_cast<const char*>(nullptr), ""}) {
    send(2, param, "Item");
    SeenRequest r = last();
    for (std::size_t i = kParam; i < kText; ++i) ASSERT_EQ(r.view[i], 0) << i;
  }
}

TEST_P(ChannelTest, EveryRequestClearsTheWholeView) {
  start_answering(0);
  // Long fields go first, so that anything the short second request failed to clear would show
  // behind its single 'b'.
  send(4, "其它工具", std::string(5000, 'a').c_str());
  send(2, nullptr, "b");
  SeenRequest r = last();
  EXPECT_EQ(r.view[kText], 'b');
  for (std::size_t i = kParam; i < kText; ++i) ASSERT_EQ(r.view[i], 0) << i;
  for (std::size_t i = kText + 1; i < kView; ++i) ASSERT_EQ(r.view[i], 0) << i;
}

// Bytes that another process left anywhere in the view, on the edges of its pages too, are zero
// again when the manager reads the next request.
TEST_P(ChannelTest, BytesLeftAnywhereInTheViewAreCleared) {
  start_answering(0);
  send(2, nullptr, "a");
  // kParam + 259 is the last byte of the 260-byte parameter field, 4095 and 4096 lie on either
  // side of a page edge, and kView - 1 is the last byte of all.
  const std::size_t left[] = {2,    3,         kParam + 259, 4095,      4096,
                              8191, kView / 2, 700001,       kView - 8, kView - 1};
  for (std::size_t offset : left) kernel_.poke_mapping(GetParam().names->mapping, offset, 0x5A);
  send(3, nullptr, "b");
  SeenRequest r = last();
  EXPECT_EQ(r.view[0], 3);
  EXPECT_EQ(r.view[kText], 'b');
  // Only the command at 0 and the 'b' at kText may be non-zero.
  for (std::size_t i = 1; i < kView; ++i) {
    if (i == kText) continue;
    ASSERT_EQ(r.view[i], 0) << i;
  }
}

TEST_P(ChannelTest, LongestTextEndsOnTheViewsLastByte) {
  start_answering(0);
  // One byte less than the field, to leave room for the terminating zero at kView - 1.
  std::string text(ManagerRequest::kTextSize - 1, 'x');  // 1,048,307 bytes
  ASSERT_EQ(text.size(), 1048307u);
  send(2, nullptr, text.c_str());
  SeenRequest r = last();
  EXPECT_EQ(r.text.size(), text.size());
  EXPECT_EQ(r.view[kView - 2], 'x');
  EXPECT_EQ(r.view[kView - 1], 0);
}

TEST_P(ChannelTest, OverlongFieldsAreCutOnACharacterBoundaryAndKeepTheirZeros) {
  start_answering(0);
  // 258 ASCII bytes, then 淺 (9C 5C) which would end on the field's last byte.
  std::string param = std::string(258, 'p') + "\x9C\x5C" + "tail";
  std::string text = std::string(ManagerRequest::kTextSize - 2, 't') + "\x9C\x5C";
  send(18, param.c_str(), text.c_str());
  SeenRequest r = last();
  // The field holds 259 bytes and a zero. The lead byte 9C would be byte 259 and its 5C would take
  // the zero's place, so the cut falls before the pair and 258 bytes remain.
  EXPECT_EQ(r.param, std::string(258, 'p'));
  EXPECT_EQ(r.view[kText - 1], 0);
  // A cut by byte count alone would leave half a character, 9C, here.
  EXPECT_EQ(r.view[kText - 2], 0);
  EXPECT_EQ(r.text, std::string(ManagerRequest::kTextSize - 2, 't'));
  EXPECT_EQ(r.view[kView - 1], 0);
  EXPECT_EQ(r.view[kView - 2], 0);
}

TEST_P(ChannelTest, EachFailingStepGivesItsErrorAndReleasesWhatWasOpened) {
  const ChannelVariant& n = *GetParam().names;
  start_answering(9);
  struct Case {
    const char* what;
    std::function<void(FakeKernel&)> script;
    long expected;
  } cases[] = {
      {"request event", [&](FakeKernel& k) { k.fail_open(n.request_event, err::kAccessDenied); },
       err::kAccessDenied},
      {"answer event", [&](FakeKernel& k) { k.fail_open(n.answer_event, err::kAccessDenied); },
       err::kAccessDenied},
      {"mapping", [&](FakeKernel& k) { k.fail_open(n.mapping, err::kFileNotFound); },
       err::kFileNotFound},
      {"view", [](FakeKernel& k) { k.fail_map_view(err::kNotEnoughMemory); },
       err::kNotEnoughMemory},
      {"wait", [](FakeKernel& k) { k.fail_wait(err::kInvalidHandle); }, err::kInvalidHandle},
      // A failure that leaves no error code behind is still a failure, never a write.
      {"mapping, no error code", [&](FakeKernel& k) { k.fail_open(n.mapping, 0); },
       err::kInvalidHandle},
  };
  for (const Case& c : cases) {
    FakeKernel kernel;
    ScopedPlatform ports(Platform{.kernel = &kernel});
    kernel.start_manager(n.mapping, n.request_event, n.answer_event, [](const SeenRequest&) {
      return FakeKernel::Answer{9, true};
    });
    // Scripted after the manager has started, so the injected failure is the only thing that can
    // go wrong.
    c.script(kernel);
    EXPECT_EQ(send(2, nullptr, "x"), c.expected) << c.what;
    EXPECT_EQ(kernel.open_handles(), 0) << c.what;
    EXPECT_EQ(kernel.mapped_views(), 0) << c.what;
  }
}

TEST_P(ChannelTest, MappingSmallerThanTheRecordIsRefusedNotOverrun) {
  // One byte short is enough to be refused, and the manager sees no request.
  start([](const SeenRequest&) { return FakeKernel::Answer{0, true}; }, kView - 1);
  EXPECT_EQ(send(2, nullptr, "x"), err::kAccessDenied);
  EXPECT_TRUE(kernel_.requests().empty());
  EXPECT_EQ(kernel_.open_handles(), 0);
}

TEST_P(ChannelTest, AnswerEventIsResetAfterEveryWait) {
  int calls = 0;
  start([&calls](const SeenRequest&) {
    return FakeKernel::Answer{5, ++calls == 1};  // answers the first request only
  });
  EXPECT_EQ(send(2, nullptr, "first"), 5);
  // Were the answer event left set, the second wait would return at once with the old 5.
  // The view was cleared, so the unanswered request reads 0.
  EXPECT_EQ(send(2, nullptr, "second"), 0);
  // The answered first send records no wait; the one entry belongs to the second.
  EXPECT_EQ(kernel_.waits().size(), 1u);
}

// The probe answers what a request would meet, and sends, signals and leaves nothing.
TEST_P(ChannelTest, ProbeTellsWhetherARequestCouldGoWithoutSendingOne) {
  const ChannelVariant& n = *GetParam().names;
  EXPECT_EQ(ProbeChannel(n), err::kFileNotFound);
  start_answering(9);
  EXPECT_EQ(ProbeChannel(n), 0);
  // The manager still runs; a single object that cannot be opened makes the probe give that
  // object's error.
  kernel_.fail_open(n.answer_event, err::kAccessDenied);
  EXPECT_EQ(ProbeChannel(n), err::kAccessDenied);
  EXPECT_TRUE(kernel_.requests().empty());
  EXPECT_TRUE(kernel_.waits().empty());
  EXPECT_EQ(kernel_.open_handles(), 0);
  EXPECT_EQ(kernel_.mapped_views(), 0);
}

TEST_P(ChannelTest, ProbeRefusesAMappingSmallerThanTheRecord) {
  start_answering(0);
  FakeKernel small;
  // Hides the fixture's kernel with its full-sized mapping, so the probe meets only the small one.
  ScopedPlatform ports(Platform{.kernel = &small});
  const ChannelVariant& n = *GetParam().names;
  small.start_manager(
      n.mapping, n.request_event, n.answer_event,
      [](const SeenRequest&) {
        return FakeKernel::Answer{0, true};
      },
      kView - 1);
  EXPECT_NE(ProbeChannel(n), 0);
  EXPECT_EQ(small.open_handles(), 0);
}

// The variant's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothVariants, ChannelTest, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx
