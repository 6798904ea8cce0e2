// The Win32 file port's whole write against a WriteFile that misbehaves as a network
// redirector may: this program's import of WriteFile is pointed at a scripted one while the port
// writes, so the port itself, unchanged, meets each answer.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace vx {
namespace {

using WriteFileFn = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

enum class Answer {
  kHalf,      // writes half of what it is asked (at least one byte) and says so
  kNothing,   // succeeds without writing a byte
  kOneMore,   // writes it all and reports one byte more
  kHighBit,   // writes it all and reports 0x80000000 bytes
  kDiskFull,  // fails with ERROR_DISK_FULL
  kNoCode,    // fails and leaves no error code
};

WriteFileFn g_real = nullptr;
Answer g_answer = Answer::kHalf;
int g_calls = 0;

BOOL WINAPI scripted_write_file(HANDLE h, LPCVOID data, DWORD n, LPDWORD wrote, LPOVERLAPPED o) {
  // A port that asks for ever is stopped here rather than hanging the test.
  if (++g_calls > 1000) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  switch (g_answer) {
    case Answer::kHalf:
      return g_real(h, data, n > 1 ? n / 2 : n, wrote, o);
    case Answer::kNothing:
      *wrote = 0;
      return TRUE;
    case Answer::kOneMore:
    case Answer::kHighBit: {
      if (!g_real(h, data, n, wrote, o)) return FALSE;
      *wrote = g_answer == Answer::kOneMore ? n + 1 : 0x80000000u;
      return TRUE;
    }
    case Answer::kDiskFull:
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    case Answer::kNoCode:
      SetLastError(0);
      return FALSE;
  }
  return FALSE;
}

// Points each of this program's imports of `from` at `to`; the number of imports changed.
int redirect_imports(void* from, void* to) {
  auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return 0;
  int changed = 0;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function != 0;
         ++t) {
      if (reinterpret_cast<void*>(t->u1.Function) != from) continue;
      DWORD old = 0;
      if (!VirtualProtect(&t->u1.Function, sizeof t->u1.Function, PAGE_READWRITE, &old)) continue;
      t->u1.Function = reinterpret_cast<decltype(t->u1.Function)>(to);
      VirtualProtect(&t->u1.Function, sizeof t->u1.Function, old, &old);
      ++changed;
    }
  }
  return changed;
}

// The scripted WriteFile stands in for the real one for the life of the object.
class ScriptedWriteFile {
 public:
  ScriptedWriteFile() {
    g_real = reinterpret_cast<WriteFileFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "WriteFile")));
    if (g_real)
      redirected_ = redirect_imports(reinterpret_cast<void*>(g_real),
                                     reinterpret_cast<void*>(&scripted_write_file));
  }
  ~ScriptedWriteFile() {
    if (redirected_)
      redirect_imports(reinterpret_cast<void*>(&scripted_write_file),
                       reinterpret_cast<void*>(g_real));
  }
  ScriptedWriteFile(const ScriptedWriteFile&) = delete;
  ScriptedWriteFile& operator=(const ScriptedWriteFile&) = delete;
  bool active() const { return redirected_ > 0; }

 private:
  int redirected_ = 0;
};

TEST(Win32FilesWrite, AWriteFileThatMisbehavesNeverPassesForAWholeWrite) {
  test::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  FilePort& files = *native_platform().files;
  const std::string bytes(100000, 'x');
  struct Case {
    const char* what;
    Answer answer;
    long rc;
  } cases[] = {
      {"short writes are continued", Answer::kHalf, 0},
      {"success with no byte written", Answer::kNothing, err::kWriteFault},
      {"one byte more than asked", Answer::kOneMore, err::kWriteFault},
      {"a count with its high bit set", Answer::kHighBit, err::kWriteFault},
      {"disk full", Answer::kDiskFull, ERROR_DISK_FULL},
      {"a failure without an error code", Answer::kNoCode, err::kWriteFault},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = folder.path() + "file" + std::to_string(n++);
    const std::string fresh = name + ".new";
    long rc = -1, rc_new = -1;
    bool created = false;
    int calls = 0;
    {
      ScriptedWriteFile scripted;
      ASSERT_TRUE(scripted.active());
      g_answer = c.answer;
      g_calls = 0;
      rc = files.write_file(name.c_str(), bytes);
      calls = g_calls;
      rc_new = files.write_new_file(fresh.c_str(), bytes, &created);
    }
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(rc_new, c.rc);
    EXPECT_TRUE(created);
    EXPECT_LE(calls, c.answer == Answer::kHalf ? 40 : 1);
    std::string back;
    ASSERT_EQ(files.read_file(name.c_str(), &back), 0) << "the handle was let go";
    if (c.rc == 0) {
      EXPECT_EQ(back, bytes);
    }
    EXPECT_EQ(files.delete_file(name.c_str()), 0);
    EXPECT_EQ(files.delete_file(fresh.c_str()), 0);
  }
}

}  // namespace
}  // namespace vx
