#!/usr/bin/env bash
# Runs the hosted tests: a fresh prefix in which regsvr32 registered the control and the
# café server's address is set, all under one virtual display (Wine's desktop process starts
# with the prefix and keeps the display it found).
#   hosted.sh <build tree> <test program>
set -euo pipefail
build=$1
program=$2
if [ -z "${VX_UNDER_XVFB:-}" ]; then
  export VX_UNDER_XVFB=1
  exec xvfb-run -a -s '-screen 0 1024x768x24' bash "${BASH_SOURCE[0]}" "$@"
fi

export VX_WINEPREFIX="$build/e2e-prefix-control-hosted"
[ -d "$VX_WINEPREFIX" ] && WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
rm -rf "$VX_WINEPREFIX" "$VX_WINEPREFIX.lock"
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/e2e_common.sh"
made_prefixes+=("$VX_WINEPREFIX")  # removed when the tests pass
trap end_prefixes EXIT

"$build/wine-run" regsvr32 /s "$(winpath "$build/bin/VantoraOcx.ocx")"
"$build/wine-run" reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 192.168.0.10 /f \
  >/dev/null
"$build/wine-run" "$(winpath "$program")"
