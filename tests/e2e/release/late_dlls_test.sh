#!/usr/bin/env bash
# The control module must not import the DLLs that only rare paths call (comctl32 for the
# association dialog, shell32 for a program's shell icon): they are found at their first call,
# since loading them with the module would add to every page's start (about 22 ms under Wine).
#   late_dlls_test.sh <module>
set -euo pipefail
imports=$(i686-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print tolower($3) }')
[ -n "$imports" ] || { echo "no imports read from $1" >&2; exit 1; }
late=$(grep -xE 'comctl32\.dll|shell32\.dll' <<<"$imports" || true)
if [ -n "$late" ]; then
  echo "$1 imports $(echo $late); its functions must be found at their first call" >&2
  exit 1
fi
echo "$1 imports: $(echo $imports)"
