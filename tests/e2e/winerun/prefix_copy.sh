#!/usr/bin/env bash
# A 64-bit prefix whose copy from the template was cut off (a killed run: no ready mark, a system
# folder half linked) is copied again by the next run, and its system folders are then the
# template's, not the half copy with the template's folder inside it.
#   prefix_copy.sh <build tree>
set -euo pipefail
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
export VX_WINEARCH=win64
prefix=$build/e2e-prefix-wine-run-win64
template=$build/wineprefix-win64-template
[ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
rm -rf "$prefix" "$prefix.lock"
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$prefix" "$prefix.lock"' EXIT

# What a copy cut off in its system folders leaves.
mkdir -p "$prefix/drive_c/windows/system32"
echo half >"$prefix/drive_c/windows/system32/half-linked.dll"

out=$(VX_WINEPREFIX=$prefix "$build/wine-run" cmd /c echo ready | tr -d '\r') ||
  fail "cmd answered $? in the prefix copied again"
[ "$out" = ready ] || fail "cmd printed: $out"
for d in system32 syswow64 winsxs; do
  folder=$prefix/drive_c/windows/$d
  [ ! -e "$folder/$d" ] || fail "the template's $d was copied into the half copy's"
  diff <(cd "$template/drive_c/windows/$d" && find . | LC_ALL=C sort) \
    <(cd "$folder" && find . | LC_ALL=C sort) >&2 || fail "$d is not the template's"
done
echo "a cut-off copy of the 64-bit template is made whole by the next run"
