#!/usr/bin/env bash
# The demo café: builds the control if needed, sets up a fresh café with scripts/cafe.sh (the
# Qel set-up's registry values, the network drive X: with the menu folder and the game folders,
# the install root D:\Halv\ with the control, its companion modules, VantoraAdmin.exe and the
# client program, the two managers, the statistics server and the browser-window stand-in),
# and plays an evening through IDispatch: the administrator's page and a player's page. Then the
# administrator's side: VantoraAdmin check on the café, a fault and its problem line, the fault
# mended and VantoraAdmin sync. It prints a transcript of every call and of what each peer
# received, and leaves everything in one folder.
#   VX_BUILD_ROOT  build root (default <repository>/build); the Win32 tree is <root>/win32
#   VX_DEMO_TREE   an existing Win32 build tree to use as it is (nothing installed or built)
#   VX_DEMO_DIR    the folder for the café and all it produced (default <tree>/demo)
#   VX_WINEARCH    win64: the café machine is a 64-bit Windows (a 64-bit prefix), where the
#                  32-bit control is registered and scripted by the 32-bit programs of
#                  C:\windows\syswow64; win32 (the default): a 32-bit Windows
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cafe_script=$root/scripts/cafe.sh
# The café's helpers: run, machine_env, load_cafe, winpath, gbk, tree_of.
source "$cafe_script"

[ -z "${VX_DEMO_TREE:-}" ] || export VX_CAFE_TREE=$VX_DEMO_TREE
build=$(bash "$cafe_script" build)
export VX_CAFE_TREE=$build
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
cafe=$out/cafe
[ -f "$cafe/.vantora-cafe" ] && bash "$cafe_script" stop "$cafe" >/dev/null 2>&1 || true
find "$out" -mindepth 1 -maxdepth 1 ! -name .vantora-demo -exec rm -rf {} +
touch "$marker"
mkdir -p "$out/logs" "$out/pages"
unset DISPLAY  # no display: a message box fails at once instead of waiting for a click

show() { iconv -f GBK -t UTF-8 "$1" | sed 's/^/  /'; }
decoded() { /usr/bin/python3 "$root/demo/decode_log.py" "$1" | sed 's/^/  /'; }

cleanup() { [ -f "$cafe/.vantora-cafe" ] && bash "$cafe_script" stop "$cafe" >/dev/null 2>&1 || true; }
trap cleanup EXIT

# wait_lines <file> <pattern> <count>: up to 5 s until the file has that many matching lines.
wait_lines() {
  for _ in $(seq 50); do
    [ "$(LC_ALL=C grep -ac "$2" "$1" 2>/dev/null || true)" -ge "$3" ] && return 0
    sleep 0.1
  done
}

# page <script> <machine> <report> [argument]: one page of the menu, run by cscript.
page() {
  local script=$1 machine=$2 report=$3
  shift 3
  cat "$root/demo/pages/report.js" "$root/demo/pages/$script" | iconv -f UTF-8 -t GBK >"$out/pages/$script"
  (machine_env "$machine" && run cscript //nologo "$(winpath "$out/pages/$script")" \
    "$(winpath "$out/logs/$report")" "$@")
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
logs=$cafe/logs
peers() {
  echo "  -- server manager:"; news "$logs/server-manager.log" decoded
  echo "  -- client manager:"; news "$logs/client-manager.log" decoded
  echo "  -- statistics server:"; news "$logs/statsd.log" statsd_lines
  echo "  -- browser windows of the $1:"; news "$logs/$1-windows.log" windows_lines
  echo "  -- companion modules:"; news "$logs/companions.log" show
}

evening() {
  local d=$cafe/drive-d x=$cafe/drive-x log
  for log in server-manager client-manager statsd; do  # their start-up was shown by the café's
    seen[$logs/$log.log]=$(wc -l <"$logs/$log.log")
  done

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
  wait_lines "$logs/statsd.log" '^query' 1
  wait_lines "$logs/statsd.log" '^click' 4
  echo "  what the peers received:"
  peers client
  echo "  -- why the first click on 网络游戏/RPG answered \"\": no page had clicked that category yet, so its"
  echo "     shared icons (X:\\QelDir\\HalvMenu\\Icon\\网络游戏\\RPG\\) did not exist. A click makes the shared"
  echo "     icons its category lacks, but copies to the local folder (D:\\Halv\\gamemenu\\Icon\\) only the"
  echo "     shared icons that were there when it began, and lists the local folder: the second click"
  echo "     copied and listed them. 休闲游戏 answered at once: the server's click made its shared icons,"
  echo "     and the client copied them at its next click. VantoraAdmin sync makes every category's"
  echo "     shared icons ahead of the players (below)."

  echo
  echo "== later, the player opens the menu again: a new query fetches the counts the clicks raised"
  cp "$out/logs/client-windows.start" "$cafe/client-windows.txt"  # the reloaded page's own title
  page player_page.js client player-later.txt later
  wait_lines "$logs/statsd.log" '^query' 2
  echo "  what the peers received:"
  peers client
}

# admin <command> [argument...]: D:\Halv\gamemenu\VantoraAdmin.exe on the café server, its
# output (as UTF-8) in $admin_out and its exit status in $admin_status; the output is kept in
# logs/admin-<n>.txt.
admin_runs=0
admin() {
  admin_status=0
  admin_runs=$((admin_runs + 1))
  (machine_env server && run 'D:\Halv\gamemenu\VantoraAdmin.exe' "$@") >"$out/logs/admin.gbk" 2>&1 ||
    admin_status=$?
  iconv -f GBK -t UTF-8 "$out/logs/admin.gbk" | tr -d '\r' >"$out/logs/admin-$admin_runs.txt"
  rm -f "$out/logs/admin.gbk"
  admin_out=$(cat "$out/logs/admin-$admin_runs.txt")
}
# check: VantoraAdmin check, shown by its status, its problem lines with their advice, and its
# conclusion (the number of warnings left out: the whole report is in the log).
check() {
  admin check
  echo "  VantoraAdmin check = $admin_status (the whole report: logs/admin-$admin_runs.txt)"
  printf '%s\n' "$admin_out" | awk '/^  问题  / { print; advice = 1; next }
    advice && /^        处理: / { print } { advice = 0 }'
  printf '%s\n' "$admin_out" | sed -nE '/^结论/ { s/, [0-9]+ 个警告//; s/^/  /; p }'
}

administrator() {
  local x=$cafe/drive-x wine_bin=/usr/lib/i386-linux-gnu/wine/i386-windows
  echo
  echo "== the administrator's side, after the evening: D:\\Halv\\gamemenu\\VantoraAdmin.exe on the café server"
  echo "  -- check: what the control reads and talks to"
  check
  echo "  -- a game disk is not mounted: X:\\Games\\RPG, the folder of 网络游戏/RPG, is gone"
  mv "$x/Games/RPG" "$x/Games/RPG.away"
  check
  mv "$x/Games/RPG.away" "$x/Games/RPG"
  cp "$wine_bin/regedit.exe" "$x/Games/RPG/$(gbk 仙剑奇侠传).exe"
  echo "  -- the disk is back, with a new game: X:\\Games\\RPG\\仙剑奇侠传.exe (a copy of Wine's regedit.exe)"
  check
  echo "  -- sync: the shared icons of every bound category made ahead of the players, and their local copies"
  admin sync
  echo "  VantoraAdmin sync = $admin_status"
  printf '%s\n' "$admin_out" | sed -E 's/用时 [^，。]+/用时 <t>/g; s/^/  /'
}

products() {
  local d=$cafe/drive-d x=$cafe/drive-x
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
  cat "$out/logs/cafe-start.txt"
  evening
  administrator
  products
}

# The café starts outside the transcript's pipe: the wineserver and the prefix's services it
# starts would hold the pipe open.
if ! bash "$cafe_script" start --no-usage "$cafe" >"$out/logs/cafe-start.txt" 2>&1; then
  cat "$out/logs/cafe-start.txt"
  echo "the demo FAILED: the café did not start"
  exit 1
fi
load_cafe "$cafe"
cp "$cafe/client-windows.txt" "$out/logs/client-windows.start"
# A failing evening still ends with where its traces are.
set +e
(set -e; main) 2>&1 | tee "$out/transcript.txt"
status=${PIPESTATUS[0]}
set -e
cleanup
echo
[ "$status" -eq 0 ] || echo "the demo FAILED ($status); what it did is in the transcript and the logs"
echo "everything the demo made: $out"
echo "  transcript.txt, icons.png, logs/ (the pages' reports), pages/, cafe/ (the café: prefix/, drive-x/"
echo "  the network drive, drive-d/ the install root, logs/ of the peers)"
exit "$status"
