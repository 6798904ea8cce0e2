#!/usr/bin/env bash
# The demo café: builds the control, starts the server and the client manager under Wine,
# registers the control and runs the server page's script against it, and shows what reaches
# each manager.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/deps.sh"

build=${VX_BUILD_ROOT:-$root/build}/win32
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >/dev/null

demo=$build/demo
rm -rf "$demo" && mkdir -p "$demo"
export VX_WINEPREFIX=$build/e2e-prefix-demo
run() { "$build/wine-run" "$@"; }
cleanup() { WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true; }
trap cleanup EXIT

winpath() { echo "Z:${1//\//\\}"; }
# UTF-8 text as ASCII with \xHH escapes of its GBK bytes, for the command line.
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | od -An -tx1 -v | tr -d ' \n' | sed 's/../\\x&/g'; }
# A manager log with its escaped GBK bytes shown as text.
show() { while IFS= read -r line; do printf '%b\n' "$line"; done <"$1" | iconv -f GBK -t UTF-8; }

echo "== a click with no manager running: the channel answers the system's error at once"
run "$build/bin/channelsend.exe" server 21 "Halv" "no manager yet"

echo
echo "== the café's two managers start"
run "$build/bin/manager.exe" --variant server --result 0 --log "$(winpath "$demo/server.log")" \
  --lifetime 60000 &
run "$build/bin/manager.exe" --variant client --result 0 --log "$(winpath "$demo/client.log")" \
  --lifetime 60000 &
for _ in $(seq 100); do
  [ -s "$demo/server.log" ] && [ -s "$demo/client.log" ] && break
  sleep 0.1
done

echo
echo "== requests as the pages send them"
run "$build/bin/channelsend.exe" client 1 - "$(gbk 客户端)"
run "$build/bin/channelsend.exe" client 3 - RPG
run "$build/bin/channelsend.exe" client 4 "$(gbk 关联程序)" "Warcraft III"
run "$build/bin/channelsend.exe" server 21 "Halv" "$(gbk 服务端警告)"

echo
echo "== the server page scripts the registered control"
run regsvr32 /s "$(winpath "$build/bin/VantoraOcx.ocx")"
iconv -f UTF-8 -t GBK "$root/demo/pages/server_page.js" >"$demo/server_page.js"
run cscript //nologo "$(winpath "$demo/server_page.js")" "$(winpath "$demo/server_page.txt")"
iconv -f GBK -t UTF-8 "$demo/server_page.txt"

echo
echo "== what the server manager received"
show "$demo/server.log"
echo
echo "== what the client manager received"
show "$demo/client.log"
