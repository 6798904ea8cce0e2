#!/usr/bin/env bash
# Fails when a module imports a function that Windows XP SP3 does not have: every import of a
# system DLL must be declared by the mingw-w64 headers for _WIN32_WINNT 0x0501 (a generated file
# takes each name's address and is compiled), every import of msvcrt.dll must be in
# scripts/xp_msvcrt_names.txt, and nothing may be imported by ordinal alone.
#   check_xp_imports.sh <module>
set -euo pipefail
module=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i686-w64-mingw32-objdump -p "$module" | awk '
  /DLL Name:/ { dll = tolower($3); next }
  /^\t[0-9a-f]+\t +[0-9]+ / { print dll, $3; next }
  /^\t[0-9a-f]+\t +<none>/ { print dll, "<ordinal>" }' >"$work/imports"
[ -s "$work/imports" ] || { echo "no imports read from $module" >&2; exit 1; }

status=0
if grep -q ' <ordinal>$' "$work/imports"; then
  echo "imported by ordinal (cannot be checked): $(grep ' <ordinal>$' "$work/imports" | cut -d' ' -f1 | sort -u | tr '\n' ' ')"
  status=1
fi

awk '$1 == "msvcrt.dll" { print $2 }' "$work/imports" | sort -u >"$work/crt"
grep -v '^#' "$here/xp_msvcrt_names.txt" | sed '/^$/d' | sort -u >"$work/crt_xp"
newer=$(comm -23 "$work/crt" "$work/crt_xp" || true)
if [ -n "$newer" ]; then
  echo "C-runtime imports not known in Windows XP's msvcrt.dll: $(echo $newer)"
  status=1
fi

{
  echo '#define _WIN32_WINNT 0x0501'
  echo '#define WINVER 0x0501'
  echo '#include <winsock2.h>'
  echo '#include <windows.h>'
  echo '#include <commctrl.h>'
  echo '#include <ole2.h>'
  echo '#include <oleauto.h>'
  echo '#include <olectl.h>'
  echo '#include <shellapi.h>'
  echo '#include <shlobj.h>'
  echo 'const void* const declared[] = {'
  awk '$1 != "msvcrt.dll" && $2 != "<ordinal>" { printf "    reinterpret_cast<const void*>(&::%s),\n", $2 }' \
    "$work/imports" | sort -u
  echo '};'
} >"$work/declared.cpp"
if ! i686-w64-mingw32-g++-posix -fsyntax-only -w "$work/declared.cpp" 2>"$work/errors"; then
  names=$(grep -o "[A-Za-z0-9_]*['’] has not been declared" "$work/errors" |
            sed "s/['’] has not been declared//" | sort -u | tr '\n' ' ' || true)
  echo "system imports newer than Windows XP SP3: ${names:-(see below)}"
  [ -n "$names" ] || cat "$work/errors"
  status=1
fi

[ $status -eq 0 ] && echo "$(basename "$module"): $(wc -l <"$work/imports") imports, all in Windows XP SP3"
exit $status
