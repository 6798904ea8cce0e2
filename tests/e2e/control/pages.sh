#!/usr/bin/env bash
# A JScript page and a VBScript page (Wine's cscript) create the registered control by its
# ProgID and call it; the server manager tool records the warnings that reach it.
#   pages.sh <build tree> <folder of the GBK page scripts>
set -euo pipefail
build=$1
pages=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
here=$(work_folder "$pages")
fresh_prefix pages

run regsvr32 /s "$(winpath "$build/bin/VantoraOcx.ocx")" || fail "regsvr32 answered $?"

log="$here/pages-manager.log"
start_manager server 0 "$log"

status=0
run cscript //nologo "$(winpath "$pages/page.js")" || { echo "JScript page: $? failed checks"; status=1; }
run cscript //nologo "$(winpath "$pages/page.vbs")" || { echo "VBScript page: $? failed checks"; status=1; }
stop_managers

# One warning from each page: the second of each pair came within 500 ms and was dropped.
expect_requests "server manager" "$log" "$(
  request_line 21 '警告' '服务器磁盘空间不足，请清理 "D:\游戏" 淺'
  request_line 21 'VB警告' '来自VBScript的警告'
)" || status=1
[ $status -eq 0 ] && echo "both pages as expected; the manager saw exactly the two warnings"
exit $status
