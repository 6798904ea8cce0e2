#!/usr/bin/env bash
# Runs the browser-window tests in a fresh prefix whose machine classes answer for
# CLSID_ShellWindows with tools/fakeshell instead of Wine's own collection.
#   windows.sh <build tree> <test program>
set -euo pipefail
build=$1
program=$2

export VX_WINEPREFIX="$build/e2e-prefix-windows"
[ -d "$VX_WINEPREFIX" ] && WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
rm -rf "$VX_WINEPREFIX" "$VX_WINEPREFIX.lock"
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/e2e_common.sh"
made_prefixes+=("$VX_WINEPREFIX")  # removed when the tests pass
trap end_prefixes EXIT

key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
"$build/wine-run" reg add "$key" /ve /t REG_SZ /d "$(winpath "$build/bin/fakeshell.dll")" /f \
  >/dev/null
"$build/wine-run" reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null
"$build/wine-run" "$(winpath "$program")"
