// The Win32 ports against the real platform under the test prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/modules.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/threads.h"
#include "platform/ui.h"
#include "platform/win32/late_bound.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

TEST(Win32Platform, AnsiCodePageIsGbk) {
  EXPECT_EQ(GetACP(), 936u);
  // 淺 (U+6DFA) is 9C 5C in the ANSI code page.
  EXPECT_EQ(text::from_utf16(u"\u6DFA"), "\x9C\x5C");
}

TEST(Win32Platform, MessageBoxWithoutADisplayReturnsAtOnce) {
  if (std::getenv("DISPLAY")) GTEST_SKIP() << "a display is present: the box would block";
  DWORD start = GetTickCount();
  // No button was pressed: the box could not be shown (Wine answers -1 or 0).
  EXPECT_LE(platform().ui->message_box(0, "text", "Halv游戏菜单", mb::kIconInformation), 0);
  EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST(Win32Platform, DetachedThreadRunsItsBody) {
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(platform().threads->start_detached([done] { SetEvent(done); }));
  EXPECT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
  CloseHandle(done);
}

TEST(Win32Platform, OwnModulePathIsThisProgram) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  EXPECT_EQ(platform().modules->own_module_path(), std::string(self));
}

// Functions found at their first call: a system function is found and called as the import
// would be, once found it stays; a DLL or a function that is missing gives null.
const win32::LateBound<decltype(&GetCurrentProcessId)> kProcessId(L"kernel32.dll",
                                                                  "GetCurrentProcessId");
// msimg32 is a system DLL that nothing else loads into this program.
const win32::LateBound<decltype(&GetCurrentProcessId)> kNoSuchFunction(L"msimg32.dll",
                                                                       "VxNoSuchFunction");
const win32::LateBound<decltype(&GetCurrentProcessId)> kNoSuchDll(L"vx-no-such.dll",
                                                                  "GetCurrentProcessId");

TEST(Win32Platform, LateBoundFunctions) {
  const auto process_id = kProcessId.get();
  ASSERT_NE(process_id, nullptr);
  EXPECT_EQ(process_id(), GetCurrentProcessId());
  EXPECT_EQ(kProcessId.get(), process_id);
  ASSERT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(kNoSuchFunction.get(), nullptr);
    EXPECT_EQ(kNoSuchDll.get(), nullptr);
    // A DLL without the function is not kept loaded by the failed look-up.
    EXPECT_EQ(GetModuleHandleW(L"msimg32.dll"), nullptr);
  }
}

// A file larger than this 32-bit process can hold is a read that fails for want of memory, as
// the port's callers expect: never an exception (one escaping a script method would end the
// browser). The file is sparse: it takes no disk space.
TEST(Win32Platform, WholeFileReadsOfAFileTooLargeForMemoryFail) {
  test::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string path = folder.path() + "huge.xml";
  {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 3ll << 30;
    const bool sized = SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    ASSERT_TRUE(sized);
  }
  FilePort& files = *platform().files;
  for (auto read : {&FilePort::read_file, &FilePort::read_file_denying_writers}) {
    std::string contents = "before";
    long rc = -1;
    EXPECT_NO_THROW(rc = (files.*read)(path.c_str(), &contents));
    EXPECT_EQ(rc, err::kNotEnoughMemory);
  }
  // The file is not held open by a failed read.
  EXPECT_TRUE(DeleteFileA(path.c_str()));
}

}  // namespace
}  // namespace vx
