#!/usr/bin/env bash
# The demo café: builds the control if needed, sets up a fresh café in a private Wine prefix
# (the Qel set-up's registry values, the network drive X: with the menu folder and the game
# folders, the install root D:\Halv\ with the control, its companion modules and the client
# program), starts the two managers, the statistics server and the browser-window stand-in,
# and plays an evening through IDispatch: the administrator's page and a player's page. It prints a transcript of
# every call and of what each peer received, and leaves everything in one folder.
#   VX_BUILD_ROOT  build root (default <repository>/build); the Win32 tree is <root>/win32
#   VX_DEMO_TREE   an existing Win32 build tree to use as it is (nothing installed or built)
#   VX_DEMO_DIR    the folder for the café and all it produced (default <tree>/demo)
#   VX_WINEARCH    win64: the café machine is a 64-bit Windows (a 64-bit prefix), where the
#                  32-bit control is registered and scripted by the 32-bit programs of
#                  C:\windows\syswow64; win32 (the default): a 32-bit Windows
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ -n "${VX_DEMO_TREE:-}" ]; then
  build=$VX_DEMO_TREE
else
  "$root/scripts/deps.sh"
  build=${VX_BUILD_ROOT:-$root/build}/win32
  # Configured every time: a new folder of tools/ is only found by a configuration.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$build" -j"$(nproc)" \
    --target VantoraOcx manager statsd recorder mklink fakeshell companion_VantoraS \
    companion_VantoraC >/dev/null
fi
out=${VX_DEMO_DIR:-$build/demo}
out=$(mkdir -p "$out" && cd "$out" && pwd -P)  # the folder itself, not a link to it
# Each run starts from a fresh café: the folder is emptied. The build tree's own folder always
# is; a folder named in VX_DEMO_DIR only when it is new or empty or an earlier run made it (it
# holds the marker), never a folder of someone else's files.
marker=$out/.vantora-demo
if [ -n "${VX_DEMO_DIR:-}" ] && [ ! -f "$marker" ] && [ -n "$(ls -A "$out")" ]; then
  echo "FAIL: $out is not empty and no demo made it; name a new or empty folder in VX_DEMO_DIR" >&2
  exit 1
fi

export VX_WINEPREFIX=$out/prefix
[ -d "$VX_WINEPREFIX" ] && WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
find "$out" -mindepth 1 -maxdepth 1 ! -name .vantora-demo -exec rm -rf {} +
touch "$marker"
mkdir -p "$out/logs" "$out/pages"
unset DISPLAY  # no display: a message box fails at once instead of waiting for a click

# run <program> <args...>: the system programs named bare (regsvr32, cscript, reg) are, on a
# 64-bit Windows, the 32-bit ones of C:\windows\syswow64, as an administrator uses them there.
run() {
  local program=$1
  shift
  case ${VX_WINEARCH:-win32}:$program in
    win64:regsvr32 | win64:cscript | win64:reg) program="C:\\windows\\syswow64\\$program.exe" ;;
  esac
  "$build/wine-run" "$program" "$@"
}
# A peer in the background is started as (exec "$build/wine-run" ...) &: its process is then the
# one whose number is kept, so that stop_peers ends it (a background function would be a shell
# of its own, and killing it would leave the peer running).
winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
source "$root/tools/statsd/start_statsd.sh"
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
# File and folder names that Wine programs read are GBK bytes on the Linux side.
gbkdir() { mkdir -p "$(gbk "$1")"; }
# A file written by a Wine program (GBK) as UTF-8 text, each line indented.
show() { iconv -f GBK -t UTF-8 "$1" | sed 's/^/  /'; }
decoded() { /usr/bin/python3 "$root/demo/decode_log.py" "$1" | sed 's/^/  /'; }
# A folder's files below it, names as UTF-8, with their sizes (not for the copies of Wine's own
# programs, whose sizes are those of the installed Wine).
tree_of() {
  (cd "$1" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | iconv -f GBK -t UTF-8 |
    sed -E 's/(\.exe) [0-9]+$/\1/' | sed 's/^/  /')
}

pids=()
stop_peers() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
cleanup() {
  stop_peers
  WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# wait_for <file> <pattern> <what>: up to 30 s for a line of a peer's log.
wait_for() {
  for _ in $(seq 300); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: $3 did not start" >&2
  exit 1
}

# wait_lines <file> <pattern> <count>: up to 5 s until the file has that many matching lines.
wait_lines() {
  for _ in $(seq 50); do
    [ "$(LC_ALL=C grep -ac "$2" "$1" 2>/dev/null || true)" -ge "$3" ] && return 0
    sleep 0.1
  done
}

start_statsd_evening() {  # <table file>
  if ! start_statsd "$out/logs/statsd.log" --table "$(winpath "$1")" --lifetime 600000 \
    --count-clicks 1; then
    echo "FAIL: the statistics server did not start: $(cat "$out/logs/statsd.log.err")" >&2
    exit 1
  fi
  pids+=("$statsd_pid")
}

# windows <machine> <title> <title>: the two browser windows open on a machine, as the shell
# window collection will answer them.
windows() {
  printf 'window\t1\tbrowser\tstmv\t%s\nwindow\t2\tbrowser\tstmv\t%s\n' "$(gbk "$2")" "$(gbk "$3")" \
    >"$out/cafe/$1-windows.txt"
}

cafe() {
  local x=$out/cafe/drive-x d=$out/cafe/drive-d wine_bin=/usr/lib/i386-linux-gnu/wine/i386-windows
  echo "== the café: a fresh prefix, the Qel set-up, drives X: (network) and D: (install root)"
  mkdir -p "$x/QelDir/HalvMenu" "$d/Halv/gamemenu"
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
  ln -sfn "$x" "$VX_WINEPREFIX/dosdevices/x:"
  ln -sfn "$d" "$VX_WINEPREFIX/dosdevices/d:"
  run reg query 'HKLM\SOFTWARE\Halvik\Qel' | tr -d '\r' | iconv -f GBK -t UTF-8 | sed '/^$/d; s/^/  /'

  # The menu folders: the server's on the network drive, the client's under the install root.
  for f in VantoraConfig.xml DispatherConfig.xml; do
    iconv -f UTF-8 -t GBK "$root/demo/config/$f" >"$x/QelDir/HalvMenu/$f"
    cp "$x/QelDir/HalvMenu/$f" "$d/Halv/gamemenu/$f"
  done
  echo "  X:\\QelDir\\HalvMenu\\ and D:\\Halv\\gamemenu\\ hold VantoraConfig.xml (views:" \
    "$(grep -o 'ViewName="[^"]*"' "$root/demo/config/VantoraConfig.xml" | cut -d'"' -f2 |
      tr '\n' ' ' | sed 's/ $//')) and DispatherConfig.xml"

  # The game folders, with copies of Wine's own programs and one shortcut.
  (
    cd "$x"
    gbkdir "Games/休闲游戏"; gbkdir "Games/网络游戏"; mkdir -p Games/RPG Games/Apps
    cp "$wine_bin/winemine.exe" "$(gbk "Games/休闲游戏/扫雷.exe")"
    cp "$wine_bin/notepad.exe" "$(gbk "Games/休闲游戏/记事本.exe")"
    cp "$wine_bin/wordpad.exe" Games/Apps/wordpad.exe
    cp "$wine_bin/taskmgr.exe" "Games/RPG/Warcraft III.exe"
    cp "$wine_bin/winhlp32.exe" "$(gbk "Games/RPG/传奇.exe")"
  )
  run "$(winpath "$build/bin/mklink.exe")" "$(gbk 'X:\Games\休闲游戏\写字板.lnk')" \
    'X:\Games\Apps\wordpad.exe'
  echo "  game folders (copies of Wine's programs; 写字板.lnk made through IShellLinkA):"
  tree_of "$x/Games"

  # The install root: the control and its companion modules in gamemenu\, the client program
  # (a recorder of how it was started) as GameMenu\BrellinCln.exe: Wine finds the folder
  # whatever the letter case.
  cp "$build/bin/VantoraOcx.ocx" "$build/bin/VantoraS.dll" "$build/bin/VantoraC.dll" \
    "$d/Halv/gamemenu/"
  cp "$build/bin/recorder.exe" "$d/Halv/gamemenu/BrellinCln.exe"
  export VX_COMPANION_LOG
  VX_COMPANION_LOG=$(winpath "$out/logs/companions.log")

  # The browser windows: the shell-window collection answered by fakeshell, one state file per
  # machine.
  local key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
  cp "$build/bin/fakeshell.dll" "$out/cafe/fakeshell.dll"
  run reg add "$key" /ve /t REG_SZ /d "$(winpath "$out/cafe/fakeshell.dll")" /f >/dev/null
  run reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null
  windows server 'Halv游戏菜单--服务端' 'Halv游戏菜单--客户端'
  windows client 'Halv游戏菜单--客户端' '今日新闻'
  echo "  browser windows: the server has \"Halv游戏菜单--服务端\" and \"Halv游戏菜单--客户端\";" \
    "the client \"Halv游戏菜单--客户端\" and \"今日新闻\""

  echo
  echo "== the peers start: the server and client managers, the statistics server on port 5321"
  (exec "$build/wine-run" "$(winpath "$build/bin/manager.exe")" --variant server --result 0 \
    --log "$(winpath "$out/logs/server-manager.log")" --lifetime 600000 >/dev/null 2>&1) &
  pids+=($!)
  (exec "$build/wine-run" "$(winpath "$build/bin/manager.exe")" --variant client --result 0 \
    --log "$(winpath "$out/logs/client-manager.log")" --lifetime 600000 >/dev/null 2>&1) &
  pids+=($!)
  wait_for "$out/logs/server-manager.log" '^ready' "the server manager"
  wait_for "$out/logs/client-manager.log" '^ready' "the client manager"
  iconv -f UTF-8 -t GBK "$root/demo/config/stats_table.txt" >"$out/logs/stats-table-evening.txt"
  start_statsd_evening "$out/logs/stats-table-evening.txt"
  echo "  click counts of the statistics server (each click report it receives adds to them):"
  show "$out/logs/stats-table-evening.txt"

  echo
  echo "== regsvr32 D:\\Halv\\gamemenu\\VantoraOcx.ocx"
  local answer=0
  run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || answer=$?
  if [ "$answer" -ne 0 ]; then
    echo "FAIL: regsvr32 answered $answer" >&2
    exit 1
  fi
  echo "  registered"
}

# page <script> <machine> <report> [argument]: one page of the menu, run by cscript.
page() {
  local script=$1 machine=$2 report=$3
  shift 3
  cat "$root/demo/pages/report.js" "$root/demo/pages/$script" | iconv -f UTF-8 -t GBK >"$out/pages/$script"
  VX_FAKESHELL_WINDOWS=$(winpath "$out/cafe/$machine-windows.txt") \
    VX_FAKESHELL_LOG=$(winpath "$out/logs/$machine-windows.log") \
    run cscript //nologo "$(winpath "$out/pages/$script")" "$(winpath "$out/logs/$report")" "$@"
  show "$out/logs/$report"
}

# The lines a peer's log gained since the last look.
declare -A seen
news() {  # <log> <printer>
  local log=$1 printer=$2 from=${seen[$1]:-0} all
  [ -f "$log" ] || { echo "  (nothing)"; return; }
  all=$(wc -l <"$log")
  if [ "$all" -le "$from" ]; then
    echo "  (nothing)"
  else
    tail -n +"$((from + 1))" "$log" >"$log.new"
    "$printer" "$log.new"
    rm -f "$log.new"
  fi
  seen[$1]=$all
}
# The statistics server's log with each query's serial and port masked (they change every run).
statsd_lines() {
  show "$1" | sed -E 's/serial=0x[0-9A-F]+/serial=<tick>/; s/from=127\.0\.0\.1:[0-9]+/from=127.0.0.1:<port>/'
}
# The browser-window log, with the blank space that lengthens a title counted, not shown.
windows_lines() {
  show "$1" | /usr/bin/python3 -c '
import re, sys
for line in sys.stdin:
    print(re.sub("([\u3000 ]{2,})$", lambda m: " (+ %d blanks)" % len(m.group(1)), line.rstrip("\n")))'
}
peers() {
  echo "  -- server manager:"; news "$out/logs/server-manager.log" decoded
  echo "  -- client manager:"; news "$out/logs/client-manager.log" decoded
  echo "  -- statistics server:"; news "$out/logs/statsd.log" statsd_lines
  echo "  -- browser windows of the $1:"; news "$out/logs/$1-windows.log" windows_lines
  echo "  -- companion modules:"; news "$out/logs/companions.log" show
}

evening() {
  local d=$out/cafe/drive-d x=$out/cafe/drive-x
  seen[$out/logs/server-manager.log]=1  # the "ready" lines were shown by the start-up
  seen[$out/logs/client-manager.log]=1
  seen[$out/logs/statsd.log]=1

  echo
  echo "== the administrator's page (the café server, not a diskless client)"
  page admin_page.js server admin.txt
  echo "  what the peers received:"
  peers server
  for _ in $(seq 100); do [ -f "$d/Halv/gamemenu/recorder.txt" ] && break; sleep 0.1; done
  echo "  -- the client program started by the role selection (GameMenu\\BrellinCln.exe):"
  if [ -f "$d/Halv/gamemenu/recorder.txt" ]; then
    mv "$d/Halv/gamemenu/recorder.txt" "$out/logs/client-program.txt"
    tr -d '\r' <"$out/logs/client-program.txt" | iconv -f GBK -t UTF-8 |
      paste -d' ' <(printf '  program\n  command line\n  current folder\n') -
  else
    echo "  (not started)"
  fi
  echo "  -- the package X:\\QelDir\\HalvMenu\\VantoraConfig_XML.pak:"
  /usr/bin/python3 - "$x/QelDir/HalvMenu/VantoraConfig_XML.pak" "$x/QelDir/HalvMenu/VantoraConfig.xml" <<'EOF'
import struct, sys
pak, xml = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
magic, version, length, low, high, check = struct.unpack_from("<4sIIIII", pak)
body = pak[:20] + b"\0\0\0\0" + pak[24:]
words = sum(struct.unpack_from("<%dH" % (len(body) // 2), body)) + (body[-1] if len(body) % 2 else 0)
print("  magic %s, version 0x%X, %d data bytes (the view file has %d), checksum %s, data %s"
      % (magic.hex(" ").upper(), version, length, len(xml),
         "right" if words % 2**32 == check else "WRONG",
         "the view file's bytes" if pak[24:] == xml else "DIFFERENT"))
EOF

  echo
  echo "== a player's page (a client machine), the evening"
  page player_page.js client player-evening.txt evening
  # The click reports are datagrams the page does not wait for: the server's log is read once it
  # holds the query and the four reports the evening sends (or after 5 s).
  wait_lines "$out/logs/statsd.log" '^query' 1
  wait_lines "$out/logs/statsd.log" '^click' 4
  echo "  what the peers received:"
  peers client

  echo
  echo "== later, the player opens the menu again: a new query fetches the counts the clicks raised"
  windows client 'Halv游戏菜单--客户端' '今日新闻'  # the reloaded page has its own title again
  page player_page.js client player-later.txt later
  wait_lines "$out/logs/statsd.log" '^query' 2
  echo "  what the peers received:"
  peers client
}

products() {
  local d=$out/cafe/drive-d x=$out/cafe/drive-x
  echo
  echo "== the icons"
  echo "  shared, X:\\QelDir\\HalvMenu\\Icon\\:"
  tree_of "$x/QelDir/HalvMenu/Icon"
  echo "  local, D:\\Halv\\gamemenu\\Icon\\:"
  tree_of "$d/Halv/gamemenu/Icon"
  /usr/bin/python3 "$root/demo/icon_sheet.py" "$out/icons.png" "VantoraOcx demo café: the icons it extracted" \
    "shared=$x/QelDir/HalvMenu/Icon" "local=$d/Halv/gamemenu/Icon" | sed 's/^/  icons.png: /'
}

main() {
  cafe
  evening
  stop_peers
  products
}

# A wineserver of its own, started outside the transcript's pipe, which it would hold open.
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /f >/dev/null
WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
WINEPREFIX=$VX_WINEPREFIX wineserver -p >/dev/null 2>&1
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /f >/dev/null  # the prefix's own services start here too
# A failing evening still ends with where its traces are.
set +e
(set -e; main) 2>&1 | tee "$out/transcript.txt"
status=${PIPESTATUS[0]}
set -e
echo
[ "$status" -eq 0 ] || echo "the demo FAILED ($status); what it did is in the transcript and the logs"
echo "everything the demo made: $out"
echo "  transcript.txt, icons.png, logs/, pages/, cafe/ (drive-x: network drive, drive-d: install root), prefix/"
exit "$status"
