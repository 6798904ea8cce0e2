#!/usr/bin/env bash
# A JScript page and a VBScript page (Wine's cscript) create the registered control by its
# ProgID and call it; the server manager tool records the warnings that reach it.
#   pages.sh <build tree> <folder of the GBK page scripts>
set -euo pipefail
build=$1
here=$2
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"
fresh_prefix pages

run regsvr32 /s "$(winpath "$build/bin/VantoraOcx.ocx")" || fail "regsvr32 answered $?"

log="$here/pages-manager.log"
rm -f "$log"
run "$(winpath "$build/bin/manager.exe")" --variant server --result 0 --log "$(winpath "$log")" \
  --lifetime 120000 &
manager=$!
stop_manager() {
  kill "$manager" 2>/dev/null || true
  wait "$manager" 2>/dev/null || true
}
for _ in $(seq 300); do
  grep -q '^ready' "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q '^ready' "$log" 2>/dev/null || { stop_manager; fail "the server manager did not start"; }

status=0
run cscript //nologo "$(winpath "$here/page.js")" || { echo "JScript page: $? failed checks"; status=1; }
run cscript //nologo "$(winpath "$here/page.vbs")" || { echo "VBScript page: $? failed checks"; status=1; }
stop_manager

# One warning from each page: the second of each pair came within 500 ms and was dropped.
expected=$(
  printf 'request command=21 param="%s" text="%s"\n' "$(logged '警告')" \
    "$(logged '服务器磁盘空间不足，请清理 "D:\游戏" 淺')"
  printf 'request command=21 param="%s" text="%s"\n' "$(logged 'VB警告')" \
    "$(logged '来自VBScript的警告')"
)
actual=$(grep '^request' "$log" | sed 's/ text_bytes=[0-9]*$//' || true)
if [ "$actual" != "$expected" ]; then
  echo "the manager saw:"; printf '%s\n' "$actual"
  echo "expected:"; printf '%s\n' "$expected"
  status=1
fi
[ $status -eq 0 ] && echo "both pages as expected; the manager saw exactly the two warnings"
exit $status
