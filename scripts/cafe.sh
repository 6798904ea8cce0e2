#!/usr/bin/env bash
# A café to test against, on this one machine, in a Wine prefix of its own: the boot product's
# registry values (the Qel set-up), the network drive X: with the menu folder and the game
# folders, the install root D:\Halv\ with the control (registered), its companion modules,
# VantoraAdmin.exe and the client program in gamemenu\, the browser windows of tools/fakeshell,
# and the peers of tools/ running until it is stopped: the server and the client manager and the
# statistics server on UDP port 5321. The menu's files are the demo's (demo/config/).
#   scripts/cafe.sh start [--no-usage] DIR  sets up a fresh café in DIR (a new or empty folder,
#                                        or one an earlier start made) and starts its peers; prints
#                                        what it set up, then WINEPREFIX=<prefix> and how to use it
#                                        (not with --no-usage)
#   scripts/cafe.sh stop DIR             ends every process of the café's prefix and its peers
#   scripts/cafe.sh run DIR [--machine server|client] <program> [arguments...]
#                                        a Win32 program in the café, with the environment of the
#                                        server machine (the default) or of a client machine: the
#                                        browser windows fakeshell shows and the logs it and the
#                                        companions write
#   scripts/cafe.sh build                builds what a café runs and prints the Win32 tree that
#                                        start uses (the demo builds through it)
#   VX_BUILD_ROOT  build root (default <repository>/build); the Win32 tree is <root>/win32
#   VX_CAFE_TREE   an existing Win32 build tree to use as it is (nothing installed or built)
#   VX_WINEARCH    win64: the café machine is a 64-bit Windows (a 64-bit prefix), where the
#                  32-bit control is registered and scripted by the 32-bit programs of
#                  C:\windows\syswow64; win32 (the default): a 32-bit Windows
# The statistics server takes the machine's UDP port 5321: outside a network namespace of its
# own (VX_PRIVATE_NET, as the end-to-end tests make one) the café holds the machine's lock of
# that port, /tmp/vx-port5321.lock, from its start to its stop.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
port_lock=/tmp/vx-port5321.lock

usage() {
  sed -n '/^#   scripts\/cafe.sh start/,/^#   VX_BUILD_ROOT/p' "${BASH_SOURCE[0]}" | sed '$d; s/^#//' >&2
  exit 2
}

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
# File and folder names that Wine programs read are GBK bytes on the Linux side.
gbkdir() { mkdir -p "$(gbk "$1")"; }
# A folder's files below it, names as UTF-8, with their sizes (not for the copies of Wine's own
# programs, whose sizes are those of the installed Wine).
tree_of() {
  (cd "$1" && find . -type f -printf '%P %s\n' | LC_ALL=C sort | iconv -f GBK -t UTF-8 |
    sed -E 's/(\.exe) [0-9]+$/\1/' | sed 's/^/  /')
}
fail() {
  echo "cafe: $*" >&2
  exit 1
}

# The café's own record, DIR/.vantora-cafe: "key value" lines (tree, arch, tmpdir, pid ...).
state_get() { sed -n "s/^$1 //p" "$dir/.vantora-cafe" 2>/dev/null; }
state_add() { printf '%s %s\n' "$1" "$2" >>"$dir/.vantora-cafe"; }

# The café of DIR, as its start recorded it: $dir, $prefix, $tree, $arch, TMPDIR (Wine's server
# is found through it).
load_cafe() {
  [ -d "$1" ] || fail "no café in $1"
  dir=$(cd "$1" && pwd -P)
  [ -f "$dir/.vantora-cafe" ] || fail "$dir holds no café (no scripts/cafe.sh start made it)"
  prefix=$dir/prefix
  tree=$(state_get tree)
  arch=$(state_get arch)
  export VX_WINEPREFIX=$prefix VX_WINEARCH=$arch
  local tmp
  tmp=$(state_get tmpdir)
  if [ -n "$tmp" ]; then export TMPDIR=$tmp; else unset TMPDIR; fi
}

# run <program> <args...>: a Win32 program in the café's prefix. The system programs named bare
# (regsvr32, cscript, reg) are, on a 64-bit Windows, the 32-bit ones of C:\windows\syswow64, as
# an administrator uses them there.
run() {
  local program=$1
  shift
  case $arch:$program in
    win64:regsvr32 | win64:cscript | win64:reg) program="C:\\windows\\syswow64\\$program.exe" ;;
  esac
  "$tree/wine-run" "$program" "$@"
}

# machine_env <server|client>: the environment of a program on that machine of the café.
machine_env() {
  export VX_FAKESHELL_WINDOWS VX_FAKESHELL_LOG VX_COMPANION_LOG
  VX_FAKESHELL_WINDOWS=$(winpath "$dir/$1-windows.txt")
  VX_FAKESHELL_LOG=$(winpath "$dir/logs/$1-windows.log")
  VX_COMPANION_LOG=$(winpath "$dir/logs/companions.log")
}

# The Wine processes of the prefix: every one whose program is Wine's (its loader, preloader or
# server) and whose environment names the prefix: the server, the prefix's services and every
# program run in it. A shell that has the café's environment is not one of them.
prefix_processes() {
  local p
  for p in /proc/[0-9]*; do
    case $(readlink "$p/exe" 2>/dev/null) in */wine*) ;; *) continue ;; esac
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && echo "${p#/proc/}"
  done
  return 0
}

# is_one <pid> <list>: whether the pid is in the list of pids.
is_one() { [[ " $(echo $2) " == *" $1 "* ]]; }

# opens_port_lock <pid>: whether the process has the machine's lock file of port 5321 open, as
# the café's holder has it from its start, before it has the lock and after (a number recorded
# long ago may be another program's now).
opens_port_lock() {
  local fd
  for fd in /proc/"$1"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$port_lock" ] && return 0
  done
  return 1
}

stop_cafe() {
  local pid n running
  # The peers first (each only while it is still a process of the prefix: a number recorded
  # long ago may be another program's now), then everything else of the prefix with its server.
  running=$(prefix_processes)
  for pid in $(state_get pid); do
    is_one "$pid" "$running" && kill "$pid" 2>/dev/null || true
  done
  [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  for n in $(seq 100); do
    running=$(prefix_processes)
    [ -z "$running" ] && break
    [ "$n" -eq 50 ] && for pid in $running; do kill -9 "$pid" 2>/dev/null || true; done
    sleep 0.1
  done
  # The port's lock goes last, when no statistics server of the café is left. Its holder may
  # still be waiting for it (a start cut off meanwhile: the wait ignores Ctrl+C), and would take
  # it later and keep it: the flock it waits in goes first, then the holder itself.
  local child
  for pid in $(state_get lock); do
    opens_port_lock "$pid" || continue
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do
      opens_port_lock "$child" && kill "$child" 2>/dev/null || true
    done
    kill "$pid" 2>/dev/null || true
  done
  sed -i '/^pid /d; /^lock /d' "$dir/.vantora-cafe"
  [ -z "$running" ] || fail "processes of $prefix are still running: $(echo $running)"
}

# ---- start ----

# Background processes of the café: their standard streams are never the caller's (a pipe of
# the caller's would stay open until they end), and each is recorded for stop.
peer() {  # <log of its own words> <program> <args...>
  local words=$1
  shift
  (exec "$tree/wine-run" "$@" </dev/null >"$words" 2>&1) &
  state_add pid $!
}

wait_for() {  # <file> <pattern> <what>: up to 30 s for a line of a peer's log
  for _ in $(seq 300); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$3 did not start"
}

# The machine's lock of port 5321, held by a process of the café until its stop.
lock_port() {
  [ -n "${VX_PRIVATE_NET:-}" ] && return 0
  rm -f "$dir/.port-locked"
  (
    exec 9>>"$port_lock"
    flock -w 300 9 || exit 1
    : >"$dir/.port-locked"
    exec sleep infinity
  ) </dev/null >/dev/null 2>&1 &
  local holder=$!
  state_add lock "$holder"
  local n
  for n in $(seq 3000); do
    [ -f "$dir/.port-locked" ] && { rm -f "$dir/.port-locked"; return 0; }
    kill -0 "$holder" 2>/dev/null || break
    [ "$n" -eq 20 ] && echo "cafe: waiting for UDP port 5321 ($port_lock is held by another café or test)" >&2
    sleep 0.1
  done
  fail "UDP port 5321 stayed taken ($port_lock): stop the other café or test first"
}

# start_statsd of tools/statsd runs its server in $VX_WINEPREFIX under $build/wine-run.
source "$root/tools/statsd/start_statsd.sh"
start_peers() {
  echo "== the peers start: the server and client managers, the statistics server on port 5321"
  local variant
  for variant in server client; do
    peer "$dir/logs/$variant-manager.err" "$(winpath "$tree/bin/manager.exe")" --variant $variant \
      --result 0 --log "$(winpath "$dir/logs/$variant-manager.log")"
  done
  wait_for "$dir/logs/server-manager.log" '^ready' "the server manager"
  wait_for "$dir/logs/client-manager.log" '^ready' "the client manager"
  iconv -f UTF-8 -t GBK "$root/demo/config/stats_table.txt" >"$dir/stats-table.txt"
  local build=$tree
  start_statsd "$dir/logs/statsd.log" \
    --table "$(winpath "$dir/stats-table.txt")" --count-clicks 1 </dev/null ||
    fail "the statistics server did not start: $(cat "$dir/logs/statsd.log.err")"
  state_add pid "$statsd_pid"
  echo "  click counts of the statistics server (each click report it receives adds to them):"
  iconv -f GBK -t UTF-8 "$dir/stats-table.txt" | sed 's/^/  /'
}

# windows <machine> <title> <title>: the two browser windows open on a machine, as the shell
# window collection answers them.
windows() {
  printf 'window\t1\tbrowser\tstmv\t%s\nwindow\t2\tbrowser\tstmv\t%s\n' "$(gbk "$2")" "$(gbk "$3")" \
    >"$dir/$1-windows.txt"
}

set_up() {
  local x=$dir/drive-x d=$dir/drive-d wine_bin=/usr/lib/i386-linux-gnu/wine/i386-windows
  echo "== the café: a fresh prefix, the Qel set-up, drives X: (network) and D: (install root)"
  mkdir -p "$x/QelDir/HalvMenu" "$d/Halv/gamemenu"
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
  ln -sfn "$x" "$prefix/dosdevices/x:"
  ln -sfn "$d" "$prefix/dosdevices/d:"
  run reg query 'HKLM\SOFTWARE\Halvik\Qel' | tr -d '\r' | iconv -f GBK -t UTF-8 | sed '/^$/d; s/^/  /'

  # The menu folders: the server's on the network drive, the client's under the install root.
  local f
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
  run "$(winpath "$tree/bin/mklink.exe")" "$(gbk 'X:\Games\休闲游戏\写字板.lnk')" \
    'X:\Games\Apps\wordpad.exe'
  echo "  game folders (copies of Wine's programs; 写字板.lnk made through IShellLinkA):"
  tree_of "$x/Games"

  # The install root: the control, its companion modules and VantoraAdmin.exe in gamemenu\, the
  # client program (a recorder of how it was started) as GameMenu\BrellinCln.exe: Wine finds
  # the folder whatever the letter case.
  cp "$tree/bin/VantoraOcx.ocx" "$tree/bin/VantoraS.dll" "$tree/bin/VantoraC.dll" \
    "$tree/bin/VantoraAdmin.exe" "$d/Halv/gamemenu/"
  cp "$tree/bin/recorder.exe" "$d/Halv/gamemenu/BrellinCln.exe"

  # The browser windows: the shell-window collection answered by fakeshell, one state file per
  # machine.
  local key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
  cp "$tree/bin/fakeshell.dll" "$dir/fakeshell.dll"
  run reg add "$key" /ve /t REG_SZ /d "$(winpath "$dir/fakeshell.dll")" /f >/dev/null
  run reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null
  windows server 'Halv游戏菜单--服务端' 'Halv游戏菜单--客户端'
  windows client 'Halv游戏菜单--客户端' '今日新闻'
  echo "  browser windows: the server has \"Halv游戏菜单--服务端\" and \"Halv游戏菜单--客户端\";" \
    "the client \"Halv游戏菜单--客户端\" and \"今日新闻\""

  echo
  start_peers

  echo
  echo "== regsvr32 D:\\Halv\\gamemenu\\VantoraOcx.ocx"
  local answer=0
  run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || answer=$?
  [ "$answer" -eq 0 ] || fail "regsvr32 answered $answer"
  echo "  registered; VantoraAdmin.exe beside it"
}

# The café's environment for programs run by hand, in DIR/cafe.env.
write_env() {
  {
    echo "# The environment of a program in the café (the server machine): source it, then run wine."
    printf 'export WINEPREFIX=%q WINEARCH=%q LC_ALL=zh_CN.GBK WINEDEBUG=-all\n' "$prefix" "$arch"
    printf 'export WINEDLLOVERRIDES=%q\n' "mscoree,mshtml="
    [ -n "${TMPDIR:-}" ] && printf 'export TMPDIR=%q\n' "$TMPDIR"
    machine_env server
    printf 'export VX_FAKESHELL_WINDOWS=%q VX_FAKESHELL_LOG=%q VX_COMPANION_LOG=%q\n' \
      "$VX_FAKESHELL_WINDOWS" "$VX_FAKESHELL_LOG" "$VX_COMPANION_LOG"
  } >"$dir/cafe.env"
}

# word <text>: the text as one word of a command line to copy: as it is when it holds nothing
# the shell reads otherwise, else in single quotes (a folder with a blank in its name).
word() {
  case $1 in
    *[!-A-Za-z0-9_./:@%+=,]* | '') printf "'%s'" "${1//\'/\'\\\'\'}" ;;
    *) printf '%s' "$1" ;;
  esac
}

print_usage() {
  local me d
  me=$(word "$root/scripts/cafe.sh")
  d=$(word "$dir")
  cat <<EOF

== the café runs until: $me stop $d
WINEPREFIX=$(word "$prefix")
  VantoraAdmin:  $me run $d 'D:\\Halv\\gamemenu\\VantoraAdmin.exe' check
                 (or, with its environment: . $(word "$dir/cafe.env"); wine 'D:\\Halv\\gamemenu\\VantoraAdmin.exe' check)
  a page:        a script of GBK text that creates VANTORAOCX.VantoraOcxCtrl.1 (demo/pages/ has two), e.g.
                 cat $(word "$root/demo/pages/report.js") $(word "$root/demo/pages/player_page.js") | iconv -f UTF-8 -t GBK >$(word "$dir/player.js")
                 $me run $d --machine client cscript //nologo $(word "$(winpath "$dir/player.js")") $(word "$(winpath "$dir/player.txt")") evening
  the stand-ins: running, logging to $dir/logs/ (server-manager.log, client-manager.log, statsd.log,
                 companions.log, server-windows.log, client-windows.log); a request to a manager:
                 $me run $d $(word "$(winpath "$tree/bin/channelsend.exe")") client 2 - RPG
                 their options: docs/integration.md
EOF
}

# build_tree: $tree, VX_CAFE_TREE as it is, or the Win32 tree of the build root with what a café
# runs built (and the packages it needs installed first).
build_tree() {
  if [ -n "${VX_CAFE_TREE:-}" ]; then
    tree=$(cd "$VX_CAFE_TREE" && pwd)
    return
  fi
  "$root/scripts/deps.sh"
  tree=${VX_BUILD_ROOT:-$root/build}/win32
  # Configured every time: a new folder of tools/ is only found by a configuration.
  cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  cmake --build "$tree" -j"$(nproc)" --target VantoraOcx VantoraAdmin manager statsd recorder \
    mklink fakeshell channelsend companion_VantoraS companion_VantoraC >/dev/null
}

start_cafe() {
  local no_usage=
  if [ "${1:-}" = --no-usage ]; then
    no_usage=1
    shift
  fi
  [ $# -eq 1 ] || usage
  arch=${VX_WINEARCH:-win32}
  case $arch in win32 | win64) ;; *) fail "VX_WINEARCH is win32 or win64, not $arch" ;; esac
  build_tree
  mkdir -p "$1"
  dir=$(cd "$1" && pwd -P)  # the folder itself, not a link to it
  # Each start makes a fresh café: the folder is emptied, but only when it is new or empty or an
  # earlier start made it (it holds the record), never a folder of someone else's files.
  if [ -f "$dir/.vantora-cafe" ]; then
    (load_cafe "$dir" && stop_cafe)
  elif [ -n "$(ls -A "$dir")" ]; then
    fail "$dir is not empty and no café was made in it; name a new or empty folder"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
  prefix=$dir/prefix
  export VX_WINEPREFIX=$prefix VX_WINEARCH=$arch
  printf 'tree %s\narch %s\ntmpdir %s\n' "$tree" "$arch" "${TMPDIR:-}" >"$dir/.vantora-cafe"
  mkdir -p "$dir/logs"
  # A start that fails half way leaves nothing running.
  trap 'status=$?; [ $status -eq 0 ] || stop_cafe 2>/dev/null || true; exit $status' EXIT
  lock_port
  unset DISPLAY  # no display: a message box fails at once instead of waiting for a click
  # A wineserver of its own, and the prefix's services, started with none of the caller's
  # streams: they outlive this script.
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /f </dev/null >/dev/null 2>&1
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -p </dev/null >/dev/null 2>&1
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /f </dev/null >/dev/null 2>&1
  set_up
  write_env
  trap - EXIT
  [ -n "$no_usage" ] || print_usage
}

# Sourced (by the demo), it only defines its helpers.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
case ${1:-} in
  start)
    shift
    start_cafe "$@"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    load_cafe "$2"
    stop_cafe
    ;;
  build)
    [ $# -eq 1 ] || usage
    build_tree
    echo "$tree"
    ;;
  run)
    [ $# -ge 3 ] || usage
    load_cafe "$2"
    shift 2
    machine=server
    if [ "$1" = --machine ]; then
      [ $# -ge 3 ] && { [ "$2" = server ] || [ "$2" = client ]; } || usage
      machine=$2
      shift 2
    fi
    unset DISPLAY
    machine_env "$machine"
    run "$@"
    ;;
  *) usage ;;
esac
