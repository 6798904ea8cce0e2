#!/usr/bin/env bash
# Fails when a module imports a function that Windows XP SP3 does not have: every import of a
# system DLL must be in scripts/xp_system_names.txt with its DLL, every import of msvcrt.dll in
# scripts/xp_msvcrt_names.txt, and nothing may be imported by ordinal alone. (The mingw-w64
# headers are no measure: they declare some newer functions for _WIN32_WINNT 0x0501 too.)
#   check_xp_imports.sh <module>
set -euo pipefail
module=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

i686-w64-mingw32-objdump -p "$module" | awk '
  /DLL Name:/ { dll = tolower($3); next }
  /^\t[0-9a-f]+\t +[0-9]+ / { print dll, ($3 == "<none>" ? "<ordinal>" : $3) }' >"$work/imports"
[ -s "$work/imports" ] || { echo "no imports read from $module" >&2; exit 1; }

# The names of the sorted list $1 that the list of Windows XP's names $2 (of scripts/) lacks.
not_in_xp() {
  grep -v '^#' "$here/$2" | sed '/^$/d' | sort -u >"$work/known"
  comm -23 "$1" "$work/known" || true
}

status=0
if grep -q ' <ordinal>$' "$work/imports"; then
  echo "imported by ordinal (cannot be checked): $(grep ' <ordinal>$' "$work/imports" | cut -d' ' -f1 | sort -u | tr '\n' ' ')"
  status=1
fi

awk '$1 == "msvcrt.dll" { print $2 }' "$work/imports" | sort -u >"$work/crt"
newer=$(not_in_xp "$work/crt" xp_msvcrt_names.txt)
if [ -n "$newer" ]; then
  echo "C-runtime imports not known in Windows XP's msvcrt.dll: $(echo $newer)"
  status=1
fi

awk '$1 != "msvcrt.dll" && $2 != "<ordinal>"' "$work/imports" | sort -u >"$work/system"
newer=$(not_in_xp "$work/system" xp_system_names.txt)
if [ -n "$newer" ]; then
  echo "system imports not known in Windows XP SP3:"
  sed 's/^/  /' <<<"$newer"
  status=1
fi

[ $status -eq 0 ] && echo "$(basename "$module"): $(wc -l <"$work/imports") imports, all in Windows XP SP3"
exit $status
