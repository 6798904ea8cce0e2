#!/usr/bin/env bash
# VX_WINE_VERSION=winxp in a 64-bit prefix: the prefix is made and answers as the 64-bit edition
# of Windows XP (5.2), to the 32-bit programs of syswow64 too. In a run of the tier that is not
# on XP already, the XP template it made goes again (it is as large as the tree's own); in one on
# XP, the other tests copy it.
#   xp_prefix.sh <build tree>
set -euo pipefail
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
prefix=$build/e2e-prefix-wine-xp-win64
template=$build/wineprefix-win64-template-winxp
made_template=
[ -n "${VX_WINE_VERSION:-}" ] || [ -f "$template/.vx-ready" ] || made_template=1
export VX_WINEARCH=win64 VX_WINE_VERSION=winxp
end() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix" "$prefix.lock"
  if [ -n "$made_template" ]; then
    WINEPREFIX=$template wineserver -k 2>/dev/null || true
    rm -rf "$template" "$template.lock"
  fi
}
end
trap end EXIT

for cmd in cmd 'C:\windows\syswow64\cmd.exe'; do
  out=$(VX_WINEPREFIX=$prefix "$build/wine-run" "$cmd" /c ver | tr -d '\r') ||
    fail "$cmd answered $? in a 64-bit prefix made for XP"
  grep -q 'Windows 5\.2\.' <<<"$out" || fail "$cmd answers as another Windows than XP x64: $out"
done
echo "a 64-bit prefix made for XP answers as XP x64"
