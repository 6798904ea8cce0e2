#!/usr/bin/env bash
# The check of scripts/check_xp_imports.sh on small modules built here: one importing only what
# Windows XP SP3 has passes; each module importing something XP SP3 lacks fails with that import
# named, also where the mingw-w64 headers declare the function for XP all the same.
#   xp_imports_test.sh <source tree> <scratch folder>
set -euo pipefail
check=$1/scripts/check_xp_imports.sh
work=$2
rm -rf "$work"
mkdir -p "$work/tmp"
cd "$work"
# dlltool leaves empty temporary files behind: they stay in the scratch folder, which goes.
export TMPDIR=$work/tmp
trap 'rm -rf "$work"' EXIT
cc=i686-w64-mingw32-gcc-posix
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# An import library of <dll> for one function: the name, or "@<ordinal>" for an import by
# ordinal alone.
import_lib() {  # lib, dll, export
  local symbol=Imported@0 line
  case $3 in
    @*) line="$symbol $3 NONAME" ;;
    *) line="$symbol == $3" ;;
  esac
  printf 'LIBRARY %s\nEXPORTS\n%s\n' "$2" "$line" >"$1.def"
  i686-w64-mingw32-dlltool -k -d "$1.def" -l "$1.a"
}

# module <name> <C body of f> [import library]: a DLL exporting f.
module() {
  printf '#define _WIN32_WINNT 0x0501\n#include <windows.h>\n%s\n' "$2" >"$1.c"
  "$cc" -shared -O0 -o "$1.dll" "$1.c" ${3:-} -ladvapi32 -static
}

# expect <module> <0|1> [text]: the check's status, and the text its report must hold.
expect() {
  local out got=0
  out=$(bash "$check" "$1.dll" 2>&1) || got=$?
  [ "$got" -eq "$2" ] || fail "$1: the check answered $got, not $2:"$'\n'"$out"
  [ -z "${3:-}" ] || grep -qF -- "$3" <<<"$out" || fail "$1: \"$3\" not in:"$'\n'"$out"
}

module xp '__declspec(dllexport) DWORD f(void) { HKEY k; return GetTickCount() + RegOpenKeyExW(HKEY_CURRENT_USER, L"x", 0, KEY_READ, &k); }'
expect xp 0 "all in Windows XP SP3"

# Declared by the headers under _WIN32_WINNT 0x0501, yet of Windows Vista (GetThreadId,
# RegGetValueW) and Windows 8 (GetSystemTimePreciseAsFileTime).
module declared '__declspec(dllexport) DWORD f(void) { FILETIME t; DWORD n = 0;
  GetSystemTimePreciseAsFileTime(&t);
  RegGetValueW(HKEY_CURRENT_USER, L"x", L"y", RRF_RT_ANY, NULL, NULL, &n);
  return GetThreadId(GetCurrentThread()) + t.dwLowDateTime + n; }'
expect declared 1 "GetSystemTimePreciseAsFileTime"
expect declared 1 "RegGetValueW"
expect declared 1 "GetThreadId"

# Not declared for XP at all.
module vista '#include <stdint.h>
ULONGLONG WINAPI GetTickCount64(void);
__declspec(dllexport) ULONGLONG f(void) { return GetTickCount64(); }'
expect vista 1 "GetTickCount64"

# A C-runtime function XP's msvcrt.dll lacks.
module crt '#include <stdio.h>
__declspec(dllexport) int f(void) { FILE* p; return _wfopen_s(&p, L"x", L"r"); }'
expect crt 1 "_wfopen_s"

# A name XP has, from a DLL XP lacks.
import_lib apiset api-ms-win-core-sysinfo-l1-1-0.dll GetTickCount
module apiset '__declspec(dllimport) DWORD WINAPI Imported(void);
__declspec(dllexport) DWORD f(void) { return Imported(); }' apiset.a
expect apiset 1 "api-ms-win-core-sysinfo-l1-1-0.dll GetTickCount"

# An import by ordinal alone cannot be looked up by name.
import_lib ordinal kernel32.dll @77
module ordinal '__declspec(dllimport) DWORD WINAPI Imported(void);
__declspec(dllexport) DWORD f(void) { return Imported(); }' ordinal.a
expect ordinal 1 "imported by ordinal"

[ $failures -eq 0 ] && echo "the XP import check: every case as expected"
exit $((failures > 0))
