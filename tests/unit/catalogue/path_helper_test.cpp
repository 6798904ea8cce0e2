// The path and folder helpers: the text rules on their own, the folder operations on real
// folders under a mapped drive letter, and their failures through a file port that fails on
// demand.
#include "paths/path_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "doubles/fake_modules.h"
#include "doubles/faulty_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/paths.h"
#include "support/test_drive.h"

namespace vx {
namespace {

using Paths = std::vector<std::string>;
using test::FileOp;

// 淺 (9C 5C): its trail byte equals a backslash. 游戏 is an ordinary double-byte name.
const std::string kShallow = "\x9C\x5C";
const std::string kGame = "\xD3\xCE\xCF\xB7";

CPathHelper& helper() { return CPathHelper::Instance(); }

// --- text rules -----------------------------------------------------------------------------

TEST(PathText, JoinPutsExactlyOneBackslashBetweenBaseAndPart) {
  // An empty base gets no backslash before the part, a doubled one is reduced to one, and a part
  // that is only a backslash just closes the base.
  struct {
    std::string base, part, joined;
  } cases[] = {
      {"", "HalvMenu\\", "HalvMenu\\"},
      {"X:\\QelDir", "HalvMenu\\", "X:\\QelDir\\HalvMenu\\"},
      {"X:\\QelDir\\", "HalvMenu\\", "X:\\QelDir\\HalvMenu\\"},
      {"X:\\QelDir\\HalvMenu\\", "Icon", "X:\\QelDir\\HalvMenu\\Icon"},
      {"X:\\QelDir\\HalvMenu\\Icon", "\\", "X:\\QelDir\\HalvMenu\\Icon\\"},
      {"X:\\QelDir\\HalvMenu\\Icon\\", "RPG", "X:\\QelDir\\HalvMenu\\Icon\\RPG"},
      {"X:\\QelDir\\", "\\Icon", "X:\\QelDir\\Icon"},
      {"X:\\QelDir", "\\Icon", "X:\\QelDir\\Icon"},
      // The base ends in a character whose trail byte is a backslash: it keeps that byte.
      {"X:\\" + kShallow, "a.ico", "X:\\" + kShallow + "\\a.ico"},
      {"X:\\" + kShallow + "\\", kShallow, "X:\\" + kShallow + "\\" + kShallow},
  };
  for (const auto& c : cases) {
    // JoinPath changes its first argument, so it works on a copy and the message can still show
    // the original base.
    std::string base = c.base;
    helper().JoinPath(base, c.part);
    EXPECT_EQ(base, c.joined) << "'" << c.base << "' + '" << c.part << "'";
  }
}

// Only '/' is replaced. The 5C inside 淺 is left alone, and the '/' after it still becomes a
// separator of its own.
TEST(PathText, SlashesBecomeBackslashesAndDoubleByteCharactersStay) {
  std::string path = "X:/" + kGame + "/" + kShallow + "/a.ico";
  helper().ToBackslashes(path);
  EXPECT_EQ(path, "X:\\" + kGame + "\\" + kShallow + "\\a.ico");
}

// Unlike JoinPath, child_path returns the joined path. The last case ends in the byte 5C, yet
// needs a backslash, because that byte belongs to 淺.
TEST(PathText, ChildPathAddsABackslashOnlyWhenMissing) {
  EXPECT_EQ(child_path("X:\\Icon", "a.ico"), "X:\\Icon\\a.ico");
  EXPECT_EQ(child_path("X:\\Icon\\", "a.ico"), "X:\\Icon\\a.ico");
  EXPECT_EQ(child_path("X:\\" + kShallow, "a.ico"), "X:\\" + kShallow + "\\a.ico");
}

// This rule does not resolve anything: an empty name, "." or ".." between separators refuses the
// whole path, where resolved_path_inside below would work it out.
TEST(PathText, RelativePathInsideIsWhatWindowsReadsOrNothingForAPathThatMayLeave) {
  // '/' and a backslash separate; a backslash that is the trail byte of 淺 does not. Every name
  // loses its trailing dots and blanks, and what is left must be a name of the folder.
  const struct {
    std::string path;
    std::string inside;  // empty: refused
  } cases[] = {
      {"sub/Night.xml", "sub\\Night.xml"},
      {"a\\b/c.xml", "a\\b\\c.xml"},
      {kShallow + "/" + kShallow + "\\x", kShallow + "\\" + kShallow + "\\x"},
      {kShallow + ".", kShallow},
      {"RPG. .", "RPG"},
      {"Net. /RPG ", "Net\\RPG"},
      {" RPG", " RPG"},
      {"a..b/..c", "a..b\\..c"},
      {"com10.xml", "com10.xml"},
      {"", ""},
      {"/a", ""},
      {"\\a", ""},
      {"a/", ""},
      {"a//b", ""},
      {"a/./b", ""},
      {"a/../b", ""},
      {"a/. ./b", ""},
      {"...", ""},
      {"C:a", ""},
      {"a:stream", ""},
      {"Con", ""},
      {"nul.xml", ""},
      {"sub/LPT9.txt ", ""},
      {"COM1 .txt", ""},
      {"AUX./x", ""},
  };
  // "RPG. ." loses its dot, blank and dot in turn and leaves "RPG", while ". ." leaves nothing and
  // is refused. A leading blank stays. Device names are refused in any case, with an extension
  // ("nul.xml") and with a blank before it ("COM1 .txt"); "com10.xml" passes because the devices
  // end in a single digit.
  for (const auto& c : cases) {
    EXPECT_EQ(relative_path_inside(c.path), c.inside) << c.path;
  }
}

// Here ".", ".." and repeated separators are worked out and leading separators dropped.
// "a/b/../../c.xml" steps back twice from two folders and gives "c.xml"; a third ".." would leave
// the folder and is refused. A path must also end in a file name, so "sub/" and "sub/.." give
// nothing.
TEST(PathText, ResolvedPathInsideIsTheFileWindowsOpensInTheFolderOrNothing) {
  // 淺|: the '|' (7C) is the trail byte of a double-byte character there, and no redirection.
  const std::string shallowBar = "\x81\x7C";
  // Only an exact "." or ".." is worked out: "sub/.. /Night.xml" and "sub/.../Night.xml" hold
  // names that are nothing but dots and blanks, and are refused. Wildcards, redirection signs,
  // quotes, colons and control characters are refused as well.
  const struct {
    std::string path;
    std::string resolved;  // empty: refused
  } cases[] = {
      {"Night.xml", "Night.xml"},
      {"./Night.xml", "Night.xml"},
      {"a//b.xml", "a\\b.xml"},
      {"sub\\..\\Night.xml", "Night.xml"},
      {"\\Night.xml", "Night.xml"},
      {"//\\./sub/./Night.xml", "sub\\Night.xml"},
      {"a/b/../../c.xml", "c.xml"},
      {"sub. /b.xml. ", "sub\\b.xml"},
      {"..a/b..", "..a\\b"},
      {kShallow + "\\" + kShallow, kShallow + "\\" + kShallow},
      {kShallow + "\\..\\x.xml", "x.xml"},
      {shallowBar + ".xml", shallowBar + ".xml"},
      {"com10.xml", "com10.xml"},
      // Out of the folder, or no file in it.
      {"", ""},
      {"..", ""},
      {"../Night.xml", ""},
      {"sub/../../Night.xml", ""},
      {"a/b/../../../c.xml", ""},
      {"..\\Windows\\win.ini", ""},
      {"C:Night.xml", ""},
      {"C:\\Night.xml", ""},
      {"Night.xml:stream", ""},
      {"sub/", ""},
      {"sub/.", ""},
      {"sub/..", ""},
      {"/", ""},
      {"...", ""},
      {"sub/.../Night.xml", ""},
      {"sub/. ./Night.xml", ""},
      {"sub/.. /Night.xml", ""},
      {"nul.xml", ""},
      {"sub/COM1", ""},
      {"AUX./Night.xml", ""},
      {"*.xml", ""},
      {"Night?.xml", ""},
      {"a<b.xml", ""},
      {"a>b.xml", ""},
      {"a|b.xml", ""},
      {"\"Night.xml\"", ""},
      {"Night\x01.xml", ""},
      {"Night\t.xml", ""},
  };
  for (const auto& c : cases) {
    const std::string resolved = resolved_path_inside(c.path);
    EXPECT_EQ(resolved, c.resolved) << c.path;
    if (!resolved.empty()) {
      // A resolved path must pass the rule again unchanged; otherwise a caller that resolves twice
      // could reach another file than one that resolves once.
      EXPECT_EQ(resolved_path_inside(resolved), resolved) << c.path;
    }
  }
}

TEST(PathText, NeitherRuleKeepsALeadByteWithoutItsTrailByte) {
  // Readers split such a name differently. Taken with the byte after it, the lead byte of
  // "RPG\x81" pairs with the '\' a caller appends (81 5C is a character), so "RPG\x81\*.ico"
  // lists the folder above; taken alone, "\x81/CON" names a device and "\x81/.." the folder.
  const std::string cases[] = {"RPG\x81",      "\x81/CON", "\x81/..",  "sub/\x81/x",
                               "\x81\x3F.xml", "\x81 ",    "a\x81\xFF"};
  // In code page 936 a trail byte lies in 40-7E or 80-FE. So 2F ('/'), 20 (blank), 3F ('?') and FF
  // cannot complete the lead byte 81, and neither can the end of the text.
  for (const std::string& path : cases) {
    EXPECT_EQ(relative_path_inside(path), "") << path;
    EXPECT_EQ(resolved_path_inside(path), "") << path;
  }
  // Whole double-byte characters stay names, their trail byte a '\' or not, and so does the
  // euro sign, one byte (0x80) in code page 936.
  for (const std::string& path :
       {kShallow + "\\x", std::string("\x81\x40\xFE\xFE"), std::string("RPG\x80")}) {
    // 81 40 and FE FE are the lowest and highest pairs of that range, so both limits are checked.
    EXPECT_EQ(relative_path_inside(path), path);
    EXPECT_EQ(resolved_path_inside(path), path);
  }
}

// A dot counts only after the last separator: "Games.d\Readme" keeps "Readme" whole, and ".ico"
// leaves an empty name. '/', a backslash and the colon of a drive all end the folder part, but the
// trail byte of 淺 does not.
TEST(PathText, BaseNameIsTheFileNameUpToItsLastDot) {
  struct {
    std::string path, base;
  } cases[] = {
      {"My.Game.exe", "My.Game"},
      {"X:\\Games\\My.Game.exe", "My.Game"},
      {"X:\\Games.d\\Readme", "Readme"},
      {"X:\\Games/Tool.lnk", "Tool"},
      {"C:Game.exe", "Game"},
      {"X:\\Games\\.ico", ""},
      {"X:\\" + kGame + "\\" + kShallow + ".exe", kShallow},
      {"X:\\" + kGame + "\\" + kShallow, kShallow},
  };
  for (const auto& c : cases) EXPECT_EQ(base_name(c.path), c.base) << c.path;
}

// '@' and '[' stand just outside 'A'-'Z', and '`' and '{' just outside 'a'-'z', so a range that is
// off by one shows. The double-byte literals are split before "B" and "b" because these are hex
// digits and would be read into the escape.
TEST(PathText, LowercaseAsciiChangesOnlyTheBytesAToZ) {
  struct {
    std::string text, lowered;
  } cases[] = {
      {"Game.EXE", "game.exe"},
      {"ABCXYZ@[`{", "abcxyz@[`{"},
      // A trail byte in 'A'-'Z' is changed; lead bytes and bytes of 0x80 and above are not.
      {"\x81\x41"
       "B",
       "\x81\x61"
       "b"},
      {"\xC1\xD6\xC4\xDA", "\xC1\xD6\xC4\xDA"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(LowercaseAscii(s), c.lowered);
    std::vector<char> buf(c.text.begin(), c.text.end());
    // The vector is filled without the string's terminator, which the char* form needs to find the
    // end.
    buf.push_back(0);
    // Both sides are char pointers, so this compares addresses; the next line compares the text.
    EXPECT_EQ(LowercaseAscii(buf.data()), buf.data()) << "the same text, changed in place";
    EXPECT_EQ(std::string(buf.data()), c.lowered);
  }
  // The cast chooses the char* form. Null gives an empty string, so the result can be used as
  // text.
  EXPECT_STREQ(LowercaseAscii(static_cast<char*>(nullptr)), "");
}

// The folder keeps its closing backslash, so a file name can be appended directly. In the last
// case the file name contains the byte 5C in 淺, and a cut at the last such byte would leave half a
// character on the folder.
TEST(PathText, ModuleFolderIsTheModulePathWithoutItsFileName) {
  struct {
    std::string module, folder;
  } cases[] = {
      {"C:\\Menu\\VantoraOcx.ocx", "C:\\Menu\\"},
      {"C:\\VantoraOcx.ocx", "C:\\"},
      {"\\\\server\\share\\VantoraOcx.ocx", "\\\\server\\share\\"},
      {"D:\\" + kGame + "\\" + kShallow + "\\VantoraOcx.ocx",
       "D:\\" + kGame + "\\" + kShallow + "\\"},
      {"D:\\Menu\\" + kShallow + ".ocx", "D:\\Menu\\"},
  };
  for (const auto& c : cases) {
    test::FakeModules modules;
    modules.set_own_module_path(c.module);
    // The replacement lasts for one round of the loop. It is declared after the double it points
    // to and so is undone before that double goes.
    ScopedPlatform ports(Platform{.modules = &modules});
    EXPECT_EQ(GetModuleFolder(), c.folder) << c.module;
  }
}

// The backslash before the file name goes too, unless it belongs to a root: "C:\dir\file" gives
// "C:\dir", but "C:\file" gives "C:\". A root stays as it is, and a bare name leaves nothing. For
// "C:\d\淺" a bytewise search would stop inside 淺 and leave its lead byte behind.
TEST(PathText, RemoveFileSpecKeepsRootsAndStepsOverDoubleByteCharacters) {
  struct {
    std::string path, rest;
  } cases[] = {
      {"C:\\dir\\file", "C:\\dir"},
      {"C:\\dir\\", "C:\\dir"},
      {"C:\\file", "C:\\"},
      {"C:\\", "C:\\"},
      {"file", ""},
      {"\\file", "\\"},
      {"\\\\server\\share\\f", "\\\\server\\share"},
      {"C:\\" + kShallow + "\\f", "C:\\" + kShallow},
      {"C:\\d\\" + kShallow, "C:\\d"},
  };
  for (const auto& c : cases) {
    std::string p = c.path;
    remove_file_spec(p);
    EXPECT_EQ(p, c.rest) << c.path;
  }
}

// Uses the real modules port: the folder must be the start of the module's path, and what follows
// it must hold no further backslash, so exactly the file name was cut.
TEST(ModuleFolder, OfThisProgramIsARealFolder) {
  const std::string module = platform().modules->own_module_path();
  const std::string folder = GetModuleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(module.compare(0, folder.size(), folder), 0) << module << " / " << folder;
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(module.find('\\', folder.size()), std::string::npos);
  const std::uint32_t a = platform().files->attributes(folder.c_str());
  // The invalid value is ruled out first, so that the directory bit is tested only on attributes
  // that were really read.
  ASSERT_NE(a, fattr::kInvalid);
  EXPECT_TRUE(a & fattr::kDirectory);
}

// --- folders --------------------------------------------------------------------------------

class PathFolders : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test's body from running, so the tests can use the drive
  // without checking it again.
  void SetUp() override { ASSERT_TRUE(drive_.ready()) << drive_.error(); }

  // Under Wine a name is stored in the host's file-name encoding, which is GBK only when the
  // host has the zh_CN.GBK locale; without it no double-byte name can be created at all.
  bool host_stores_gbk_names() {
    // Creates a folder named with 淺 and looks at the last two bytes of its host path. The folder
    // stays behind, so a second call on the same drive would fail to create it and answer false.
    const std::string probe = on_drive("probe" + kShallow);
    if (real_->create_directory(probe.c_str()) != 0) return false;
    const std::string host = test::host_path(probe);
    return host.size() >= 2 && host.compare(host.size() - 2, 2, kShallow) == 0;
  }

  // The root is put in front as it stands, so the rest is given without a leading backslash.
  std::string on_drive(const std::string& rest) const { return drive_.root() + rest; }
  // Asks the real port, so that neither a planned fault nor the record of calls is touched by the
  // check.
  bool is_folder(const std::string& path) const {
    std::uint32_t a = real_->attributes(path.c_str());
    return a != fattr::kInvalid && (a & fattr::kDirectory);
  }
  // The fatal assertion leaves only this helper: the test is marked as failed but goes on after
  // the call.
  void make_folder(const std::string& path) {
    ASSERT_EQ(real_->create_directory(path.c_str()), 0) << path;
  }
  void make_file(const std::string& path) {
    ASSERT_EQ(real_->write_file(path.c_str(), "x"), 0) << path;
  }
  // The names directly inside a folder, "." and ".." left out.
  Paths names_in(const std::string& folder) const { return test::names_in(folder); }

  // The order of these members matters. real_ is read before ports_ puts the double in place, so
  // it is the port from before, and files_ needs real_ to pass calls on. Destruction runs
  // backwards: the earlier platform returns while files_ still exists, and the drive goes last.
  test::TestDrive drive_;
  FilePort* real_ = platform().files;  // past the faults and the record
  test::FaultyFiles files_{real_};
  ScopedPlatform ports_{Platform{.files = &files_}};
};

// Each folder can be made only inside one that exists, so the record must show the outermost
// first.
TEST_F(PathFolders, ChainIsCreatedFromTheOutsideIn) {
  const std::string path = on_drive("a\\b\\c");
  EXPECT_TRUE(helper().CreateFolderChain(path));
  EXPECT_EQ(files_.succeeded(FileOp::kCreateDirectory),
            (Paths{on_drive("a"), on_drive("a\\b"), on_drive("a\\b\\c")}));
  EXPECT_TRUE(is_folder(path));

  // Empties the record, so that the check below sees only the calls for folders that already
  // exist.
  files_.clear_calls();
  EXPECT_TRUE(helper().CreateFolderChain(path + "\\"));
  EXPECT_TRUE(helper().CreateFolderChain(drive_.root()));
  EXPECT_TRUE(files_.paths(FileOp::kCreateDirectory).empty()) << "nothing is created twice";

  // With "a" already there, only the missing last folder is created, and the closing backslash
  // adds no further one.
  EXPECT_TRUE(helper().CreateFolderChain(on_drive("a\\d\\")));
  EXPECT_EQ(files_.succeeded(FileOp::kCreateDirectory), (Paths{on_drive("a\\d")}));
}

TEST_F(PathFolders, ChainTakesSlashesAsSeparators) {
  const std::string path = on_drive("s/t\\u/v");
  EXPECT_TRUE(helper().CreateFolderChain(path));
  EXPECT_EQ(files_.succeeded(FileOp::kCreateDirectory),
            (Paths{on_drive("s"), on_drive("s/t"), on_drive("s/t\\u"), path}));
  EXPECT_TRUE(is_folder(on_drive("s\\t\\u\\v")));
  // A single entry "t" shows that the slash separated two names and did not become part of one.
  EXPECT_EQ(names_in(on_drive("s")), Paths{"t"});
  files_.clear_calls();
  EXPECT_TRUE(helper().CreateFolderChain(std::string(1, drive_.letter()) + ":/s/w"));
  EXPECT_TRUE(is_folder(on_drive("s\\w")));
  // The folder s\t exists on the test drive, but a path without a drive is refused all the same.
  EXPECT_FALSE(helper().CreateFolderChain("/s/t"));
  EXPECT_EQ(files_.paths(FileOp::kCreateDirectory).size(), 1u) << "only w was missing";
}

TEST_F(PathFolders, ChainFailsWithoutADriveAndCreatesNothing) {
  const char missing = test::missing_drive_letter();
  // Zero means that no drive letter is free, and then the cases below could not be built.
  ASSERT_NE(missing, 0);
  const std::string cases[] = {
      std::string(1, missing) + ":\\a\\b\\c", "\\\\server\\share\\dir", "\\a\\b", "/a/b",
      std::string(1, missing) + ":/a/b",
  };
  for (const std::string& path : cases) {
    EXPECT_FALSE(helper().CreateFolderChain(path)) << path;
  }
  // paths() holds the attempts, succeeded() only those that worked; its being empty shows that
  // creation was not even tried.
  EXPECT_TRUE(files_.paths(FileOp::kCreateDirectory).empty());
}

// The name "f" exists but is a file, so its mere existence must not count as a finished step of
// the chain.
TEST_F(PathFolders, ChainThroughAFileFails) {
  make_file(on_drive("f"));
  EXPECT_FALSE(helper().CreateFolderChain(on_drive("f\\b")));
  EXPECT_FALSE(is_folder(on_drive("f\\b")));
}

// With failing = 1 the top folder is made, the creation of "b" is refused and "c" is never tried:
// two recorded attempts, one folder on the drive. Each round has a top folder of its own, so the
// faults left from earlier rounds do not apply to it.
TEST_F(PathFolders, ChainStopsAtTheFirstFolderThatCannotBeCreated) {
  for (std::size_t failing = 0; failing < 3; ++failing) {
    const std::string top = on_drive("stop" + std::to_string(failing));
    const Paths chain{top, top + "\\b", top + "\\b\\c"};
    files_.clear_calls();
    files_.fail(FileOp::kCreateDirectory, chain[failing], err::kAccessDenied);
    EXPECT_FALSE(helper().CreateFolderChain(chain.back())) << chain[failing];
    EXPECT_EQ(files_.paths(FileOp::kCreateDirectory),
              Paths(chain.begin(), chain.begin() + failing + 1))
        << "nothing is tried after the failure";
    for (std::size_t i = 0; i < chain.size(); ++i)
      EXPECT_EQ(is_folder(chain[i]), i < failing) << chain[i];
  }
}

TEST_F(PathFolders, ChainTakesAFolderThatAppearedWhileItWasBeingMade) {
  // Another program makes the middle folder (or a file of its name) between the check that
  // finds it missing and the creation, which then fails because it is there.
  struct {
    const char* top;
    bool folder_appears;
  } cases[] = {{"race1", true}, {"race2", false}};
  for (const auto& c : cases) {
    const std::string middle = on_drive(std::string(c.top) + "\\b");
    const std::string path = middle + "\\c";
    make_folder(on_drive(c.top));
    if (c.folder_appears) {
      make_folder(middle);
    } else {
      make_file(middle);
    }
    // Only the first look at the middle path is told that nothing is there. Later looks see the
    // real folder or file, as they would after another program had made it.
    files_.fail(FileOp::kAttributes, middle, err::kFileNotFound).on_call(1);
    files_.clear_calls();
    EXPECT_EQ(helper().CreateFolderChain(path), c.folder_appears) << c.top;
    EXPECT_EQ(is_folder(path), c.folder_appears) << c.top;
    const Paths tried = files_.paths(FileOp::kCreateDirectory);
    ASSERT_FALSE(tried.empty()) << c.top;
    EXPECT_EQ(tried.front(), middle);
    // If a folder appeared, the failed creation is passed over and "c" is made: two attempts. If a
    // file appeared, the chain ends at that first attempt.
    EXPECT_EQ(tried.size(), c.folder_appears ? 2u : 1u) << c.top;
  }
}

// A split at each byte 5C would cut 淺 in half and try to make a folder named by its lead byte
// alone; the record and the listings rule that out.
TEST_F(PathFolders, ChainOfDoubleByteNamesSplitsOnlyAtBackslashCharacters) {
  if (!host_stores_gbk_names())
    GTEST_SKIP() << "the host cannot store GBK names (under Wine: no zh_CN.GBK locale; "
                    "localedef -i zh_CN -f GBK zh_CN.GBK makes one)";
  const std::string path = on_drive("c\\" + kShallow + "\\" + kGame);
  EXPECT_TRUE(helper().CreateFolderChain(path));
  EXPECT_EQ(files_.succeeded(FileOp::kCreateDirectory),
            (Paths{on_drive("c"), on_drive("c\\" + kShallow), path}));
  EXPECT_EQ(names_in(on_drive("c")), (Paths{kShallow}));
  EXPECT_EQ(names_in(on_drive("c\\" + kShallow)), (Paths{kGame}));
  // On disk the names are GBK bytes.
  const std::string host = test::host_path(path);
  const std::string tail = kShallow + "/" + kGame;
  ASSERT_GE(host.size(), tail.size()) << host;
  EXPECT_EQ(host.substr(host.size() - tail.size()), tail) << host;
}

// "exe" has no dot and "notes.exe.txt" ends in another extension, so neither is kept. The expected
// list is in name order, not the order of creation.
TEST_F(PathFolders, ProgramListKeepsExeAndLnkInAnyCaseAndSkipsFolders) {
  const std::string folder = on_drive("Games");
  make_folder(folder);
  for (const char* name :
       {"Game.EXE", "Tool.lnk", "readme.txt", "Setup.LnK", "notes.exe.txt", "exe", "a.ico"})
    make_file(folder + "\\" + name);
  make_folder(folder + "\\x.exe");

  const Paths expected{folder + "\\Game.EXE", folder + "\\Setup.LnK", folder + "\\Tool.lnk"};
  // The old entry must be gone afterwards: a listing replaces what is in the list and does not add
  // to it.
  Paths list{"stale"};
  EXPECT_TRUE(helper().ListProgramFiles(list, folder));
  EXPECT_EQ(list, expected);
  // A closing backslash on the folder must not be doubled in the listed paths.
  EXPECT_TRUE(helper().ListProgramFiles(list, folder + "\\"));
  EXPECT_EQ(list, expected);
}

// Unlike the program list, the extension is matched by case here: "B.ICO" and "c.Ico" are left
// out, and so is the folder named "f.ico".
TEST_F(PathFolders, IconListKeepsOnlyLowerCaseIco) {
  const std::string folder = on_drive("Icon");
  make_folder(folder);
  for (const char* name : {"a.ico", "B.ICO", "c.Ico", "d.ico.bak", "e.ico"})
    make_file(folder + "\\" + name);
  make_folder(folder + "\\f.ico");

  Paths list;
  EXPECT_TRUE(helper().ListIconFiles(list, folder));
  EXPECT_EQ(list, (Paths{folder + "\\a.ico", folder + "\\e.ico"}));
}

// Folder and file both contain the trail byte 5C, so the listing has to join the paths, and
// base_name has to split them, by characters and not by bytes.
TEST_F(PathFolders, ListingsOfDoubleByteNames) {
  if (!host_stores_gbk_names())
    GTEST_SKIP() << "the host cannot store GBK names (under Wine: no zh_CN.GBK locale; "
                    "localedef -i zh_CN -f GBK zh_CN.GBK makes one)";
  const std::string folder = on_drive(kShallow);
  make_folder(folder);
  make_file(folder + "\\" + kShallow + ".ico");
  make_file(folder + "\\" + kGame + ".exe");

  Paths icons, programs;
  EXPECT_TRUE(helper().ListIconFiles(icons, folder));
  ASSERT_EQ(icons, (Paths{folder + "\\" + kShallow + ".ico"}));
  EXPECT_TRUE(helper().ListProgramFiles(programs, folder + "\\"));
  EXPECT_EQ(programs, (Paths{folder + "\\" + kGame + ".exe"}));
  EXPECT_EQ(base_name(icons[0]), kShallow);

  const std::string host = test::host_path(icons[0]);
  const std::string tail = kShallow + "/" + kShallow + ".ico";
  ASSERT_GE(host.size(), tail.size()) << host;
  EXPECT_EQ(host.substr(host.size() - tail.size()), tail) << host;
}

// Two kinds of failure are told apart: an empty folder path is refused before the list is touched,
// while a folder that cannot be read leaves the list empty. Both return false and give an error.
TEST_F(PathFolders, ListingFailures) {
  Paths list{"kept"};
  long error = 0;
  EXPECT_FALSE(helper().ListProgramFiles(list, "", &error));
  EXPECT_EQ(error, err::kPathNotFound);
  error = 0;
  EXPECT_FALSE(helper().ListIconFiles(list, "", nullptr, &error));
  EXPECT_EQ(error, err::kPathNotFound);
  EXPECT_EQ(list, (Paths{"kept"})) << "an empty folder path leaves the list as it was";

  EXPECT_FALSE(helper().ListIconFiles(list, on_drive("missing"), nullptr, &error));
  EXPECT_TRUE(list.empty()) << "a folder that cannot be enumerated empties the list";
  // Either of the not-found codes is accepted, since a missing folder may be reported as a missing
  // file or a missing path.
  EXPECT_TRUE(err::is_not_found(error)) << error;

  list = {"kept"};
  const char missing = test::missing_drive_letter();
  EXPECT_FALSE(helper().ListProgramFiles(list, std::string(1, missing) + ":\\Games", &error));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(err::is_not_found(error)) << "a missing drive: " << error;

  make_folder(on_drive("empty"));
  list = {"kept"};
  // The start value of -1 shows that success writes 0 to the error. An empty folder is a success
  // with no entries, not a failure.
  error = -1;
  EXPECT_TRUE(helper().ListProgramFiles(list, on_drive("empty"), &error));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(error, 0);
}

TEST_F(PathFolders, AListingThatFailsAfterAGoodOneGivesFalseAndAnEmptyList) {
  const std::string folder = on_drive("Shared");
  make_folder(folder);
  for (const char* name : {"a.ico", "b.ico", "Game.exe", "Tool.lnk"})
    make_file(folder + "\\" + name);
  struct {
    const char* what;
    long error;
    std::size_t entries_left;  // what the failed listing still put in its output
  } cases[] = {
      {"refused", err::kAccessDenied, 0},
      {"nothing matches (an empty drive root has no entries at all)", err::kFileNotFound, 0},
      {"broke off after three entries", err::kBadNetPath, 3},
  };
  using List = std::function<bool(Paths&, std::string_view, long*)>;
  // The two listings take different arguments, as ListIconFiles has one more pointer before the
  // error, so each is wrapped to the same shape and runs through the same cases.
  const CPathHelper& h = helper();
  const List listings[] = {
      [&](Paths& l, std::string_view f, long* e) { return h.ListProgramFiles(l, f, e); },
      [&](Paths& l, std::string_view f, long* e) { return h.ListIconFiles(l, f, nullptr, e); },
  };
  for (const List& listing : listings) {
    for (const auto& c : cases) {
      // Removes the fault of the round before, so that only the one set next is in force.
      files_.clear_faults();
      // The first listing of the round passes, the second fails and the third passes again. In the
      // last case the failed one has already put three entries in its output, and these must not
      // reach the caller.
      files_.fail(FileOp::kFind, folder + "\\*.*", c.error).on_call(2).keep_entries(c.entries_left);
      Paths list;
      long error = -1;
      ASSERT_TRUE(listing(list, folder, &error)) << c.what;
      // Each kind of listing keeps two of the four files: the .exe and the .lnk, or the two .ico.
      ASSERT_EQ(list.size(), 2u) << c.what;
      EXPECT_EQ(error, 0) << c.what;
      EXPECT_FALSE(listing(list, folder, &error)) << c.what;
      EXPECT_TRUE(list.empty()) << c.what;
      // The caller must get the code of the failed listing itself, not one from a later call such
      // as closing the search.
      EXPECT_EQ(error, c.error) << c.what << ": the listing's own error";
      EXPECT_TRUE(listing(list, folder, &error)) << c.what << ": only the second listing fails";
    }
  }
}

// A copy that breaks off part way leaves the first bytes of the source at the target; what was
// there before decides whether that is removed.
TEST_F(PathFolders, ACopyThatBreaksOffLeavesNoPartialFileWhereNothingWasToKeep) {
  const std::string source = on_drive("source.ico");
  const std::string target = on_drive("target.ico");
  ASSERT_EQ(real_->write_file(source.c_str(), std::string(4096, 'n')), 0);
  // A target that is missing or has no bytes counts as nothing to keep, so the 1000 bytes of a
  // broken copy are removed along with it. "old icon" has content, so the file must stay.
  struct {
    const char* what;
    const char* before;  // nullptr: no target
    long error;
    std::size_t kept;   // bytes the broken copy wrote
    const char* after;  // nullptr: no target
  } cases[] = {
      {"no target, broke off", nullptr, err::kWriteFault, 1000, nullptr},
      {"an empty target, broke off", "", err::kBadNetPath, 1000, nullptr},
      {"no target, failed before writing", nullptr, err::kAccessDenied, 0, nullptr},
      {"a good older target is never removed", "old icon", err::kWriteFault, 0, "old icon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is ignored: in the first round, and after a case that removed the target, there
    // is nothing to delete.
    real_->delete_file(target.c_str());
    if (c.before) {
      ASSERT_EQ(real_->write_file(target.c_str(), c.before), 0);
    }
    files_.clear_faults();
    // The copy writes the given number of the source's 4096 bytes and then reports the error,
    // which CopyFileWhole must hand on unchanged even when it deletes the rest.
    files_.fail(FileOp::kCopy, target, c.error).keep_bytes(c.kept);
    EXPECT_EQ(CopyFileWhole(source.c_str(), target.c_str()), c.error);
    std::string now;
    // Reading through the real port also tells whether the file exists, so no separate check is
    // needed.
    const bool there = real_->read_file(target.c_str(), &now) == 0;
    EXPECT_EQ(there, c.after != nullptr);
    if (c.after && there) {
      EXPECT_EQ(now, c.after);
    }
  }
  // Without a fault the same call must overwrite the older content in full.
  files_.clear_faults();
  ASSERT_EQ(real_->write_file(target.c_str(), "old icon"), 0);
  EXPECT_EQ(CopyFileWhole(source.c_str(), target.c_str()), 0);
  std::string now;
  ASSERT_EQ(real_->read_file(target.c_str(), &now), 0);
  EXPECT_EQ(now, std::string(4096, 'n')) << "a copy that succeeds replaces the target";
}

// Puts the helpers together: JoinPath builds the folder step by step, CreateFolderChain makes it,
// and the listing must give back the very text JoinPath built for the file, so that the two can be
// compared as strings.
TEST_F(PathFolders, JoinedPathsNameRealFolders) {
  std::string icons = drive_.root();
  helper().JoinPath(icons, "HalvMenu\\");
  helper().JoinPath(icons, "Icon");
  // Closes the path with a backslash; joining "RPG" next must then not add a second one.
  helper().JoinPath(icons, "\\");
  helper().JoinPath(icons, "RPG");
  EXPECT_EQ(icons, on_drive("HalvMenu\\Icon\\RPG"));
  ASSERT_TRUE(helper().CreateFolderChain(icons));
  std::string file = icons;
  helper().JoinPath(file, "RPG.ico");
  make_file(file);

  Paths list;
  EXPECT_TRUE(helper().ListIconFiles(list, icons));
  EXPECT_EQ(list, (Paths{file}));
}

}  // namespace
}  // namespace vx
