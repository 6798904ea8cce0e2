// The configuration package's bytes, and the staged files that killed packings leave beside it.
#include "config/config_pak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "doubles/fake_clock.h"
#include "doubles/faulty_files.h"
#include "platform/bytes.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/paths.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

std::uint32_t field(const std::string& pak, std::size_t offset) {
  return load_le32(pak.data() + offset);
}

// The checksum recomputed as a reader would: the field at zero, every word summed.
std::uint32_t reader_checksum(std::string pak) {
  store_le32(pak.data() + PAKHEADER::kCheckSumOffset, 0);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i + 1 < pak.size(); i += 2) sum += load_le16(pak.data() + i);
  if (pak.size() % 2) sum += static_cast<unsigned char>(pak.back());
  return sum;
}

TEST(ConfigPakBytes, HeaderFieldsThenTheDataUnchanged) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GBK\"?><VantoraConfig>淺</VantoraConfig>";
  const std::uint64_t packed = 0x01DA5E6F12345678ull;
  const std::string pak = BuildConfigPak(xml, packed);
  ASSERT_EQ(pak.size(), 24 + xml.size());
  EXPECT_EQ(pak.substr(0, 8), std::string("\x53\x43\x4D\x47\x01\x01\x00\x00", 8));
  EXPECT_EQ(field(pak, 8), xml.size());
  EXPECT_EQ(field(pak, 12), 0x12345678u);
  EXPECT_EQ(field(pak, 16), 0x01DA5E6Fu);
  EXPECT_EQ(field(pak, 20), reader_checksum(pak));
  EXPECT_EQ(pak.substr(24), xml);
}

TEST(ConfigPakBytes, LengthsAndTimes) {
  struct Case {
    const char* name;
    std::string data;
  } cases[] = {
      {"empty file: the header alone", ""},
      {"odd length: the last byte on its own", std::string("abc\xFF", 4) + "z"},
      {"even length", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pak = BuildConfigPak(c.data, 7);
    EXPECT_EQ(pak.size(), 24 + c.data.size());
    EXPECT_EQ(field(pak, 8), c.data.size());
    EXPECT_EQ(field(pak, 20), reader_checksum(pak));
  }
  // The empty package's checksum: the words of magic, version and time.
  EXPECT_EQ(field(BuildConfigPak("", 7), 20), 0x4353u + 0x474Du + 0x0101u + 7u);

  // Two packages of one file differ only in the time and the checksum.
  const std::string a = BuildConfigPak("<x/>", 1000), b = BuildConfigPak("<x/>", 2000);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    bool may_differ = (i >= 12 && i < 16) || (i >= 20 && i < 24);
    if (!may_differ) {
      EXPECT_EQ(a[i], b[i]) << i;
    }
  }
  EXPECT_NE(a, b);
}

// A packing killed part way leaves its staged file (as large as the package) beside the package.
// The next packing removes every file of exactly the staged name's form, and nothing else.
class LeftStagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    write("VantoraConfig.xml", "<VantoraConfig/>");
  }
  std::string path(const std::string& name) const { return folder_.path() + name; }
  void write(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(native_platform().files->write_file(path(name).c_str(), bytes), 0) << name;
  }
  bool pack() {
    return CConfigPak::Instance().MakeConfigPak(path("VantoraConfig.xml").c_str(),
                                                path("VantoraConfig_XML.pak").c_str()) == 1;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out = test::names_in(folder_.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  test::TempFolder folder_;
  test::FakeClock clock_{0x000186A0};  // this packing stages as ".000186A0.0.tmp"
  test::FaultyFiles files_;
  ScopedPlatform ports_{Platform{.clock = &clock_, .files = &files_}};
};

TEST_F(LeftStagedFilesTest, TheNextPackingRemovesThemAndLeavesEveryOtherName) {
  const std::string pak = "VantoraConfig_XML.pak";
  const std::vector<std::string> left = {
      pak + ".0001E240.0.tmp",
      pak + ".FFFFFFFF.99.tmp",
      pak + ".000186A0.0.tmp",  // the very name this packing stages under
      pak + ".00000000.7.tmp",
  };
  std::vector<std::string> kept = {
      "VantoraConfig.xml",
      pak + ".bak",
      "x.tmp",
      pak + ".tmp",
      pak + ".0001E240.0.tmp.bak",
      pak + ".0000abcd.0.tmp",    // lower-case hex
      pak + ".0001E24.0.tmp",     // seven digits
      pak + ".0001E2400.0.tmp",   // nine digits
      pak + ".0001E240.00.tmp",   // a leading zero
      pak + ".0001E240.100.tmp",  // past the names a packing tries
      pak + ".0001E240..tmp",
      pak + ".0001E240.1.TMP",
      "Other.pak.0001E240.0.tmp",
      "VantoraConfig_XML.pa.0001E240.0.tmp",
  };
  for (const std::string& name : left) write(name, std::string(3000, 'L'));
  for (std::size_t i = 1; i < kept.size(); ++i) write(kept[i], "kept");
  // A folder of the staged name's form is no staged file.
  const std::string folder_name = pak + ".0001E240.2.tmp";
  ASSERT_EQ(native_platform().files->create_directory(path(folder_name).c_str()), 0);

  ASSERT_TRUE(pack());
  kept.push_back(pak);
  kept.push_back(folder_name);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(), kept);
  std::string bytes;
  ASSERT_EQ(native_platform().files->read_file(path(pak).c_str(), &bytes), 0);
  EXPECT_EQ(bytes, BuildConfigPak("<VantoraConfig/>", clock_.system_file_time()));
  native_platform().files->delete_file(path(folder_name).c_str());
}

// A packing that is still writing holds its staged file open without delete sharing: its delete
// is refused, the file stays, and this packing goes on beside it. (Windows refuses the delete
// by itself; the test of the real share modes runs under Wine.)
TEST_F(LeftStagedFilesTest, AFileALiveWriterHoldsStaysAndThePackingGoesOn) {
  const std::string live = "VantoraConfig_XML.pak.000186A0.0.tmp";
  const std::string dead = "VantoraConfig_XML.pak.00000001.0.tmp";
  write(live, "another packing, half written");
  write(dead, "killed");
  files_.fail(test::FileOp::kDelete, path(live), err::kSharingViolation);
  ASSERT_TRUE(pack());
  EXPECT_EQ(names(),
            (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak", live}));
  std::string bytes;
  ASSERT_EQ(native_platform().files->read_file(path(live).c_str(), &bytes), 0);
  EXPECT_EQ(bytes, "another packing, half written");
  // Once that writer is gone (killed), the next packing removes its file.
  files_.clear_faults();
  ASSERT_TRUE(pack());
  EXPECT_EQ(names(), (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak"}));
}

// The target's own file port, every call forwarded; a test overrides the calls it watches.
class ForwardingFiles : public FilePort {
 public:
  std::uint32_t attributes(const char* p) override { return real_->attributes(p); }
  long create_directory(const char* p) override { return real_->create_directory(p); }
  long find(const char* p, std::vector<DirEntry>* e) override { return real_->find(p, e); }
  long copy_file(const char* f, const char* t, bool x) override {
    return real_->copy_file(f, t, x);
  }
  long delete_file(const char* p) override { return real_->delete_file(p); }
  long read_file(const char* p, std::string* c) override { return real_->read_file(p, c); }
  long read_file_denying_writers(const char* p, std::string* c) override {
    return real_->read_file_denying_writers(p, c);
  }
  long read_file_denying_writers_sized(const char* p, std::size_t front, std::string* c,
                                       const FileBlockSink& sink) override {
    return real_->read_file_denying_writers_sized(p, front, c, sink);
  }
  long write_file(const char* p, const std::string& c) override { return real_->write_file(p, c); }
  long write_new_file(const char* p, const std::string& c, bool* made) override {
    return real_->write_new_file(p, c, made);
  }
  long replace_file(const char* from, const char* to) override {
    return real_->replace_file(from, to);
  }
  long loader_path(const char* p, std::string* l) override { return real_->loader_path(p, l); }

 protected:
  FilePort* real_ = native_platform().files;
};

// Something done once right before the first replacement: the moment between a packing's
// staged write (its file closed) and its move.
class BeforeTheMove final : public ForwardingFiles {
 public:
  explicit BeforeTheMove(std::function<void()> then) : then_(std::move(then)) {}
  long replace_file(const char* from, const char* to) override {
    if (then_) std::exchange(then_, nullptr)();
    return real_->replace_file(from, to);
  }

 private:
  std::function<void()> then_;
};

// Another packing (another admin page, another machine on the share) starts while this one has
// closed its staged file and not yet moved it: its sweep removes that file. This packing stages
// again and still writes the package, and neither leaves a staged file.
TEST_F(LeftStagedFilesTest, AStagedFileSweptBeforeItsMoveIsStagedAgain) {
  bool other = false;
  BeforeTheMove files([&] {
    clock_.advance(1);  // the other packing's own tick
    other = pack();
  });
  ScopedPlatform inner{Platform{.clock = &clock_, .files = &files}};
  EXPECT_TRUE(pack());
  EXPECT_TRUE(other);
  EXPECT_EQ(names(), (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak"}));
  std::string bytes;
  ASSERT_EQ(native_platform().files->read_file(path("VantoraConfig_XML.pak").c_str(), &bytes), 0);
  EXPECT_EQ(bytes, BuildConfigPak("<VantoraConfig/>", clock_.system_file_time()));
}

// The blocks of a sized read handed on in pieces of 1, 2, 3, ... 7 bytes and again, so that
// pieces start at odd places of the package and end inside its words.
class OddPieces final : public ForwardingFiles {
 public:
  long read_file_denying_writers_sized(const char* p, std::size_t front, std::string* c,
                                       const FileBlockSink& sink) override {
    return real_->read_file_denying_writers_sized(
        p, front, c, [&](const char* block, std::size_t size, std::uint64_t offset) {
          for (std::size_t done = 0, piece = 1; done < size; piece = piece % 7 + 1) {
            const std::size_t n = std::min(piece, size - done);
            sink(block + done, n, offset + done);
            done += n;
          }
        });
  }
};

// Something done to the files once, right after the first block of a sized read arrived.
class AfterTheFirstBlock final : public ForwardingFiles {
 public:
  explicit AfterTheFirstBlock(std::function<void()> then) : then_(std::move(then)) {}
  long read_file_denying_writers_sized(const char* p, std::size_t front, std::string* c,
                                       const FileBlockSink& sink) override {
    return real_->read_file_denying_writers_sized(
        p, front, c, [&](const char* block, std::size_t size, std::uint64_t offset) {
          sink(block, size, offset);
          if (then_) std::exchange(then_, nullptr)();
        });
  }

 private:
  std::function<void()> then_;
};

// Bytes of every value at every place, odd lengths and lengths past one block of a read.
std::string fixture(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 151) ^ (i >> 11));
  return bytes;
}

// The package as written against the package built from the file's bytes in one piece.
class PackageFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  std::string src() const { return folder_.path() + "VantoraConfig.xml"; }
  std::string dst() const { return folder_.path() + "VantoraConfig_XML.pak"; }
  void write(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(native_platform().files->write_file(path.c_str(), bytes), 0) << path;
  }
  std::string read(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(native_platform().files->read_file(path.c_str(), &bytes), 0) << path;
    return bytes;
  }
  bool pack() { return CConfigPak::Instance().MakeConfigPak(src().c_str(), dst().c_str()) == 1; }
  std::vector<std::string> names() {
    std::vector<std::string> out = test::names_in(folder_.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  test::TempFolder folder_;
  test::FakeClock clock_{0x1234};
};

TEST_F(PackageFileTest, TheBytesAreThoseOfThePackageBuiltInOnePiece) {
  OddPieces odd;
  struct Case {
    const char* name;
    FilePort* files;
    std::size_t size;
  } cases[] = {
      {"empty", nullptr, 0},           {"one byte", nullptr, 1},
      {"odd", nullptr, 4097},          {"past one block, odd", nullptr, (1u << 20) * 2 + 3},
      {"odd pieces, odd", &odd, 1001}, {"odd pieces, past one block", &odd, (1u << 20) + 2},
  };
  clock_.set_file_time(0x01DB0000FEDCBA98ull);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedPlatform ports{Platform{.clock = &clock_, .files = c.files}};
    const std::string bytes = fixture(c.size);
    write(src(), bytes);
    ASSERT_TRUE(pack());
    EXPECT_EQ(read(dst()), BuildConfigPak(bytes, 0x01DB0000FEDCBA98ull));
  }
}

// A source whose length changes while it is read, or whose read breaks off, is not packed: the
// earlier package stays byte for byte and nothing is staged. Windows keeps writers out while
// the file is read, so there the change cannot happen and the file is packed as it was.
TEST_F(PackageFileTest, ASourceThatChangesOrBreaksOffWhileReadIsNotPacked) {
  const std::string bytes = fixture((1u << 20) + 10);
  const std::string earlier = BuildConfigPak("<earlier/>", 1);
  struct Case {
    const char* name;
    std::string now;  // what the file holds once its first block has arrived
  } cases[] = {{"it shrank", "<short/>"}, {"it grew", bytes + "more"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(src(), bytes);
    write(dst(), earlier);
    long rewrite = -1;
    AfterTheFirstBlock files(
        [&] { rewrite = native_platform().files->write_file(src().c_str(), c.now); });
    ScopedPlatform ports{Platform{.clock = &clock_, .files = &files}};
    const bool packed = pack();
    if (rewrite == err::kSharingViolation) {
      EXPECT_TRUE(packed);
      EXPECT_EQ(read(dst()), BuildConfigPak(bytes, clock_.system_file_time()));
      continue;
    }
    ASSERT_EQ(rewrite, 0);
    EXPECT_FALSE(packed);
    EXPECT_EQ(read(dst()), earlier);
    EXPECT_EQ(names(), (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak"}));
  }

  write(src(), bytes);
  write(dst(), earlier);
  test::FaultyFiles faulty;
  faulty.fail(test::FileOp::kReadDenyingWriters, src(), err::kBadNetPath).keep_bytes(4096);
  ScopedPlatform ports{Platform{.clock = &clock_, .files = &faulty}};
  EXPECT_FALSE(pack());
  EXPECT_EQ(read(dst()), earlier);
  EXPECT_TRUE(faulty.paths(test::FileOp::kWriteNew).empty());
  EXPECT_EQ(names(), (std::vector<std::string>{"VantoraConfig.xml", "VantoraConfig_XML.pak"}));
}

}  // namespace
}  // namespace vx
