#!/usr/bin/env bash
# The Wine tier of the benchmarks: the Release control, registered in a fresh 32-bit prefix of
# its own, timed on the paths a user waits on against floors run in the same prefix and the
# same run. The programs of bench/wine time inside their processes (QueryPerformanceCounter), so
# Wine's start-up is never counted. A case's programs (ours and its floors) run side by side and
# take their runs in turn, run by run, after one run of each that is not counted (three for the
# package), so that a change of the machine's load falls on both sides of a pair alike. Prints min and median of
# each side, ours / floor as min / min, median / median and the median of the ratios of the
# pairs, and the goal beside it, judged on that median of the pairs, as a Markdown table.
# Everything it makes is under <tree>/bench-wine and removed at the end, its Wine processes
# ended. scripts/bench.sh --wine builds what it needs and runs it.
#   wine_bench.sh <release tree> [case...]
#     cases: first-click up-to-date create-role package page-memory admin-sync (all when none is
#            named);
#            first-click-large (5,000 and 20,000 programs) and package-large (300 MiB) when named
#     VX_BENCH_RUNS   counted runs of each case (default 9, at least 9 for figures to report)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
tree=$(cd "$1" && pwd)
shift
all=(first-click up-to-date create-role package page-memory admin-sync)
# The large ones, run only when named: each takes longer than the rest of the tier together.
large=(first-click-large package-large)
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=("${all[@]}")
for c in "${cases[@]}"; do
  [[ " ${all[*]} ${large[*]} " == *" $c "* ]] ||
    { echo "unknown case $c (cases: ${all[*]} ${large[*]})" >&2; exit 2; }
done
runs=${VX_BENCH_RUNS:-9}
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || { echo "VX_BENCH_RUNS is a count of runs, at least 1" >&2; exit 2; }
# The tree measured, taken before the runs: a commit made while they run is not the one built.
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD 2>/dev/null || commit="$commit with changes not committed"

# The client role starts the statistics client, which sends its query to UDP port 5321 of the
# server address: in a network namespace of its own where one can be had, else under the
# machine's lock of that port.
if [ -z "${VX_PRIVATE_NET:-}" ] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
  exec unshare --net env VX_PRIVATE_NET=1 bash "$0" "$tree" "${cases[@]}"
fi
if [ -n "${VX_PRIVATE_NET:-}" ]; then
  ip link set lo up
else
  exec 8>/tmp/vx-port5321.lock
  flock 8
fi

bin=$tree/bin
ocx=$tree/dist/VantoraOcx.ocx
[ -f "$ocx" ] || ocx=$bin/VantoraOcx.ocx
admin=$tree/dist/VantoraAdmin.exe
[ -f "$admin" ] || admin=$bin/VantoraAdmin.exe
for f in "$ocx" "$admin" "$bin"/{wine_bench_ours,wine_bench_floor,wine_bench_cafe,wine_bench_pieces,manager}.exe \
  "$bin"/{fakeshell,VantoraS,VantoraC}.dll; do
  [ -f "$f" ] || { echo "no $f: build the release tree first (scripts/bench.sh --wine)" >&2; exit 1; }
done

work=$tree/bench-wine
export VX_WINEPREFIX=$work/prefix
unset DISPLAY  # a message box fails at once instead of waiting for a click
run() { "$tree/wine-run" "$@" | tr -d '\r'; }
peers=()
cleanup() {
  local pid
  for pid in "${peers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${peers[@]}"; do wait "$pid" 2>/dev/null || true; done
  WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
  rm -rf "$work" "$VX_WINEPREFIX.lock"
}
trap cleanup EXIT
cleanup

x=$work/drive-x
d=$work/drive-d
menu=$x/QelDir/HalvMenu
gamemenu=$d/Halv/gamemenu
results=$work/results
mkdir -p "$menu" "$gamemenu" "$x/Games" "$results"

# --- The café: the Qel set-up's values, the network drive X:, the install root D:\Halv\ with
# the control in gamemenu\, the browser-window collection of tools/fakeshell, both managers.
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
# One server for the whole run (the first command made the prefix; its server is lingering).
WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
WINEPREFIX=$VX_WINEPREFIX wineserver -p >/dev/null 2>&1
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
ln -sfn "$x" "$VX_WINEPREFIX/dosdevices/x:"
ln -sfn "$d" "$VX_WINEPREFIX/dosdevices/d:"
temp_before=$(find "$VX_WINEPREFIX"/drive_c/users/*/Temp "$VX_WINEPREFIX/drive_c/windows/temp" \
  -mindepth 1 -maxdepth 1 2>/dev/null | LC_ALL=C sort || true)

cp "$ocx" "$gamemenu/VantoraOcx.ocx"
cp "$admin" "$gamemenu/VantoraAdmin.exe"
# The companion modules beside it, as a café always has them (stand-ins that only start).
cp "$bin/VantoraS.dll" "$bin/VantoraC.dll" "$gamemenu/"
run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || { echo "regsvr32 failed" >&2; exit 1; }
shell_key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
cp "$bin/fakeshell.dll" "$work/fakeshell.dll"
run reg add "$shell_key" /ve /t REG_SZ /d "Z:${work//\//\\}\\fakeshell.dll" /f >/dev/null
run reg add "$shell_key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null
export VX_FAKESHELL_WINDOWS="Z:${work//\//\\}\\windows.txt" VX_FAKESHELL_LOG="Z:${work//\//\\}\\windows.log"
# A client machine's browser: the menu's window and one other page.
windows() {
  printf 'window\t1\tbrowser\tstmv\t%s\nwindow\t2\tbrowser\tstmv\t%s\n' \
    "$(printf 'Halv游戏菜单--客户端' | iconv -f UTF-8 -t GBK)" news >"$work/windows.txt"
}
windows

for variant in server client; do
  (exec "$tree/wine-run" "$bin/manager.exe" --variant $variant --result 0 \
    --log "Z:${work//\//\\}\\$variant-manager.log" --unlogged >/dev/null 2>&1) &
  peers+=($!)
done
for variant in server client; do
  for _ in $(seq 300); do grep -q '^ready' "$work/$variant-manager.log" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready' "$work/$variant-manager.log" || { echo "the $variant manager did not start" >&2; exit 1; }
done

# The client's menu folder: the demo café's configuration and dispatcher files.
for f in VantoraConfig.xml DispatherConfig.xml; do
  iconv -f UTF-8 -t GBK "$root/demo/config/$f" >"$gamemenu/$f"
done

# Categories C100, C1000 and C5000 bound to game folders of as many programs: eight distinct
# programs copied to the names game0000.exe, game0001.exe, ...
run "$bin/wine_bench_cafe.exe" "Z:${work//\//\\}" 8
sizes="100 1000 5000"
[[ " ${cases[*]} " == *" first-click-large "* ]] && sizes="$sizes 20000"
python3 - "$work" "$x/Games" $sizes <<'EOF'
import shutil, sys, os
work, games = sys.argv[1], sys.argv[2]
for n in map(int, sys.argv[3:]):
    folder = os.path.join(games, "C%d" % n)
    os.makedirs(folder)
    for i in range(n):
        shutil.copyfile(os.path.join(work, "game%d.exe" % (i % 8)), os.path.join(folder, "game%04d.exe" % i))
EOF
views() {
  for n in $sizes; do
    printf '    <ViewInfo ViewName="C%d" ViewAssociateCheck="1" ViewAssociatePath="X:/Games/C%d" ViewSortIndex="1" ViewSort="0" ViewIconIndex="0"/>\r\n' "$n" "$n"
  done
}
# view_file <MiB>: the network drive's view file, the three categories and, for a size, as many
# further views as make it that large.
view_file() {
  {
    printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig>\r\n  <VantoraAttr>\r\n'
    views
    if [ "$1" -gt 0 ]; then
      awk -v bytes=$(($1 * 1048576)) 'BEGIN {
        for (i = 0; total < bytes; i++) {
          line = sprintf("    <ViewInfo ViewName=\"View%07d\" ViewAssociateCheck=\"0\" ViewAssociatePath=\"X:/Games/View%07d\" ViewSortIndex=\"%d\" ViewSort=\"0\" ViewIconIndex=\"%d\"/>\r\n", i, i, i, i % 64)
          printf "%s", line
          total += length(line)
        }
      }'
    fi
    printf '  </VantoraAttr>\r\n</VantoraConfig>\r\n'
  } >"$menu/VantoraConfig.xml"
  # A cafe's view file was written long before a click.
  touch -d '-10 minutes' "$menu/VantoraConfig.xml"
}
view_file 0

# --- Figures. stats <file>: min and median of the first column of its run lines.
stats() {
  awk '$1 == "run" { print $2 }' "$1" | sort -g |
    awk -v f="$1" '{ v[NR] = $1 } END { if (!NR) { print f " holds no runs" > "/dev/stderr"; exit 1 } print v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
# growth <file>: the highest memory growth of its runs, in bytes.
growth() { awk '$1 == "run" && $3 > m { m = $3 } END { print m + 0 }' "$1"; }
ms() { awk -v s="$1" 'BEGIN { printf (s < 0.1 ? "%.2f" : "%.0f"), s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
rows=()
notes=()
# runs_of <file>: the seconds of its run lines, in their order.
runs_of() { awk '$1 == "run" { print $2 }' "$1"; }
# pair_median <ours file> <floor file>: the median of ours / floor over the pairs of runs (the
# i-th run of each, taken one right after the other).
pair_median() {
  local a b
  a=$(runs_of "$1" | wc -l) b=$(runs_of "$2" | wc -l)
  [ "$a" = "$b" ] && [ "$a" -gt 0 ] || { echo "$1 has $a runs, $2 $b" >&2; exit 1; }
  paste <(runs_of "$1") <(runs_of "$2") | awk '{ print "run", $1 / $2 }' >"$results/pairs.one"
  stats "$results/pairs.one" | awk '{ printf "%.2f", $2 }'
}
# verdict <goal> <ratio>: whether a goal "<= x" is met by the ratio.
verdict() {
  case $1 in
    "<= "*) awk -v g="${1#<= }" -v r="$2" 'BEGIN { print (r <= g ? "met" : "not met") }' ;;
    *) echo "-" ;;
  esac
}
# row <case> <ours file> <floor file> <goal>
row() {
  local omin omed fmin fmed pairs
  read -r omin omed < <(stats "$2")
  read -r fmin fmed < <(stats "$3")
  pairs=$(pair_median "$2" "$3")
  rows+=("| $1 | $(ms "$omin") / $(ms "$omed") ms | $(ms "$fmin") / $(ms "$fmed") ms | $(ratio "$omin" "$fmin") / $(ratio "$omed" "$fmed") | $pairs | $4 | $(verdict "$4" "$pairs") |")
}
# in_turn <case> <place> <count> <output> <program> [<argument>...]: one of a case's programs,
# started in the background; it takes its runs in turn with the case's others (wine_bench.h).
turn_pids=()
in_turn() {
  local turn=$1:$2:$3 out=$4
  shift 4
  (
    export VX_BENCH_TURN=$turn
    run "$@" >"$out"
  ) &
  turn_pids+=($!)
}
# turns_done: waits for the programs in_turn started; the first that fails fails the tier at
# once. A program that dies without telling its partners (a crash, or a failure before its turns
# began) would leave them waiting for their turns: the cleanup's end of the prefix ends them.
turns_done() {
  local pid done_pid left
  while [ ${#turn_pids[@]} -gt 0 ]; do
    wait -n -p done_pid "${turn_pids[@]}" || { echo "a program of the case failed" >&2; exit 1; }
    left=()
    for pid in "${turn_pids[@]}"; do [ "$pid" = "$done_pid" ] || left+=("$pid"); done
    turn_pids=("${left[@]}")
  done
}
median() { stats "$1" | cut -d' ' -f2; }
say() { printf '%s\n' "$*" >&2; }

# first_click <smaller> <larger>: the first click at both sizes, and its growth between them.
first_click() {
  local n small=$1 big=$2
  for n in "$small" "$big"; do
    say "first click, $n programs"
    in_turn "first-$n" 0 3 "$results/first-$n.ours" "$bin/wine_bench_ours.exe" first-click "C$n" \
      $n "$runs" "X:\\QelDir\\HalvMenu\\Icon\\C$n" "D:\\Halv\\gamemenu\\Icon\\C$n"
    in_turn "first-$n" 1 3 "$results/first-$n.floor" "$bin/wine_bench_floor.exe" icons \
      "X:\\Games\\C$n" "X:\\QelDir\\HalvMenu\\Icon\\C$n" $n "$runs"
    in_turn "first-$n" 2 3 "$results/first-$n.spread" "$bin/wine_bench_floor.exe" icons \
      "X:\\Games\\C$n" "X:\\QelDir\\HalvMenu\\Icon\\C$n" $n "$runs" 100
    turns_done
    row "first click on a tab of $n programs (\`KVSIO_TopPaneClick\`, icon folders empty)" \
      "$results/first-$n.ours" "$results/first-$n.floor" "<= 1.15"
  done
  # grow <kind>: the growth of its median from the smaller to the larger size.
  grow() { ratio "$(median "$results/first-$big.$1")" "$(median "$results/first-$small.$1")"; }
  notes+=("first click, growth of the median from $small to $big programs ($((big / small)) is linear): ours $(grow ours)x, floor $(grow floor)x")
  notes+=("the floor with at most 100 icons a folder (Wine looks through a folder's entries for every name it creates there): $(ms "$(median "$results/first-$small.spread")") ms for $small, $(ms "$(median "$results/first-$big.spread")") ms for $big programs (median), growth $(grow spread)x")
}

up_to_date() {
  local n
  for n in 100 1000; do
    say "up-to-date click, $n programs"
    local programs="X:\\Games\\C$n" shared="X:\\QelDir\\HalvMenu\\Icon\\C$n"
    local local_icons="D:\\Halv\\gamemenu\\Icon\\C$n"
    # The clicks that make and copy the icons, then the icon folders made old: a café's were
    # written long before a click (the click lists a folder changed in the last two seconds
    # again, as its write time may not show a second change yet).
    run "$bin/wine_bench_ours.exe" up-to-date "C$n" $n 0 >/dev/null
    touch -d '-10 minutes' "$x/QelDir/HalvMenu/Icon/C$n" "$gamemenu/Icon/C$n"
    in_turn "uptodate-$n" 0 4 "$results/uptodate-$n.ours" "$bin/wine_bench_ours.exe" up-to-date \
      "C$n" $n "$runs"
    # What the click must do when nothing changed, in plain Win32: the three listings of the
    # synchronisation (the shared folder is listed again only when the passes changed it), the
    # manager's request, and the listed folder after it.
    in_turn "uptodate-$n" 1 4 "$results/uptodate-$n.must" "$bin/wine_bench_floor.exe" click \
      "$runs" "C$n" "$programs" "$shared" "$local_icons"
    in_turn "uptodate-$n" 2 4 "$results/uptodate-$n.floor" "$bin/wine_bench_floor.exe" list \
      "$runs" "$programs" "$shared" "$local_icons"
    # The same with what the Parts also ask of every click: the roots read from the registry
    # (the network drive's twice: the view lookup and the synchronisation each ask) and the
    # view file known unchanged.
    in_turn "uptodate-$n" 3 4 "$results/uptodate-$n.probed" "$bin/wine_bench_floor.exe" click \
      "$runs" "C$n" "$programs" "$shared" "$local_icons" 'X:\QelDir\HalvMenu\VantoraConfig.xml'
    turns_done
    row "up-to-date click on a tab of $n programs (\`KVCIO_TopPaneClick\`, icons made and copied, view file old); floor: what the click must do, in plain Win32 (the three listings, the client manager's request in the channel's own steps, the listed folder after it)" \
      "$results/uptodate-$n.ours" "$results/uptodate-$n.must" "<= 1.1"
    row "the same; floor: what the click must do as above, with the root lookups and the view file's stamp the Parts also require (information: the work the floor above leaves out)" \
      "$results/uptodate-$n.ours" "$results/uptodate-$n.probed" "-"
    row "the same; floor: its three folders listed (information: the click must also make the manager's request and list its folder after it, which this floor leaves out)" \
      "$results/uptodate-$n.ours" "$results/uptodate-$n.floor" "-"
  done
  # Each step of the click alone, run from the control's folder (the local icons are beside it).
  cp "$bin/wine_bench_pieces.exe" "$gamemenu/"
  run 'D:\Halv\gamemenu\wine_bench_pieces.exe' C100 "$runs" >"$results/uptodate.pieces"
  rm -f "$gamemenu/wine_bench_pieces.exe"
  notes+=("a method call through IDispatch alone (\`KVCIO_GameSortClick\` of an empty list, the median of 21): $(awk '$1 == "note" && $2 == "dispatch" { printf "%.1f", $3 * 1e6; exit }' "$results/uptodate-100.ours") µs")
  notes+=("the up-to-date click's steps alone, 100 programs, median ms: $(awk '$1 == "piece" { printf "%s%s %.2f", sep, $2, $4 * 1000; sep = ", " }' "$results/uptodate.pieces")")
}

page_memory() {
  say "page memory over 100 tab clicks"
  run "$bin/wine_bench_ours.exe" up-to-date C100 100 0 >/dev/null
  run "$bin/wine_bench_ours.exe" page-memory C100 100 100 >"$results/page.memory"
  local growth
  growth=$(awk '$1 == "note" && $2 == "growth" { print $3 }' "$results/page.memory")
  notes+=("the page's private memory over 100 tab clicks of an up-to-date category of 100 programs, after 10 not counted: $(awk -v b="$growth" 'BEGIN { printf "%+.3f", b / 1048576 }') MiB (goal: at most +0.1 MiB; $(awk -v b="$growth" 'BEGIN { print (b <= 0.1 * 1048576 ? "met" : "not met") }'))")
}

# VantoraAdmin's sync of a category whose icon folders are empty, against the first and the
# second tab click together (the first makes the shared icons, the second copies them). The
# program is timed from outside, so Wine's start of the same program (its --help) is measured
# in the same round and taken off; ours runs a process each round as well (its first two
# clicks not counted, then two counted).
admin_sync() {
  local n=1000 i t0 t1 t2 t3
  say "VantoraAdmin sync, $n programs"
  : >"$results/admin.sync"
  : >"$results/admin.clicks"
  : >"$results/admin.start"
  local icons=("$x/QelDir/HalvMenu/Icon/C$n" "$gamemenu/Icon/C$n")
  for i in $(seq 0 "$runs"); do
    rm -rf "${icons[@]}"
    t0=$(date +%s.%N)
    run 'D:\Halv\gamemenu\VantoraAdmin.exe' sync "C$n" >"$results/admin.out" 2>&1 ||
      { cat "$results/admin.out" >&2; echo "VantoraAdmin sync failed" >&2; exit 1; }
    t1=$(date +%s.%N)
    run 'D:\Halv\gamemenu\VantoraAdmin.exe' --help >/dev/null 2>&1 || true
    t2=$(date +%s.%N)
    t3=$(find "${icons[0]}" -name '*.ico' | wc -l):$(find "${icons[1]}" -name '*.ico' 2>/dev/null | wc -l)
    run "$bin/wine_bench_ours.exe" first-two-clicks "C$n" $n 1 "X:\\QelDir\\HalvMenu\\Icon\\C$n" \
      "D:\\Halv\\gamemenu\\Icon\\C$n" >"$results/clicks.one"
    if [ "$i" -gt 0 ]; then
      awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "run %.6f\n", (b - a) - (c - b) }' >>"$results/admin.sync"
      awk -v b="$t1" -v c="$t2" 'BEGIN { printf "run %.6f\n", c - b }' >>"$results/admin.start"
      cat "$results/clicks.one" >>"$results/admin.clicks"
    fi
  done
  row "\`VantoraAdmin sync\` of a category of $n programs whose icon folders are empty (Wine's start of the program, its \`--help\` in the same round, taken off); floor: the first and the second tab click together (\`KVSIO_TopPaneClick\` twice)" \
    "$results/admin.sync" "$results/admin.clicks" "<= 1.1"
  notes+=("VantoraAdmin sync: Wine's start of the program (median) $(ms "$(median "$results/admin.start")") ms, taken off each run; icons in the shared and the local folder after its sync: ${t3/:/ and }")
}

# step_medians <file>: "name ms" for each step of its "step" lines, the median of its runs.
step_medians() {
  local step steps=()
  for step in $(awk '$1 == "step" && !seen[$2]++ { print $2 }' "$1"); do
    awk -v s="$step" '$1 == "step" && $2 == s { print "run", $3 }' "$1" >"$results/step.one"
    steps+=("$step $(ms "$(median "$results/step.one")")")
  done
  local IFS=,
  echo "${steps[*]}" | sed 's/,/, /g'
}

create_role() {
  say "creation and client role selection"
  local i f
  for f in role.ours role.file role.floor role.start start.steps module.steps role.steps; do
    : >"$results/$f"
  done
  # The DLLs the module imports, as its file names them (kernel32 is in every process).
  local imports=()
  mapfile -t imports < <(i686-w64-mingw32-objdump -p "$ocx" |
    awk '/DLL Name:/ && tolower($3) != "kernel32.dll" { print $3 }')
  [ ${#imports[@]} -gt 0 ] || { echo "no imports read from $ocx" >&2; exit 1; }
  cp "$bin/wine_bench_pieces.exe" "$gamemenu/"
  # A process each run, ours and each floor one after the other in every round.
  for i in $(seq 0 "$runs"); do
    # The browser's window collection of tools/fakeshell in memory: it costs what an
    # in-process collection costs, so the run shows the control's own work.
    windows
    VX_FAKESHELL_IN_MEMORY=1 run "$bin/wine_bench_ours.exe" create-role \
      'D:\Halv\gamemenu\VantoraConfig.xml' >"$results/role.one"
    windows
    VX_FAKESHELL_IN_MEMORY=1 run "$bin/wine_bench_floor.exe" start 'D:\Halv\gamemenu\' \
      >"$results/start.one"
    run "$bin/wine_bench_floor.exe" dom 'D:\Halv\gamemenu\VantoraConfig.xml' >"$results/dom.one"
    # The same with the collection as the end-to-end tests use it: its state file read (and
    # written on a change) at every call.
    windows
    run "$bin/wine_bench_ours.exe" create-role 'D:\Halv\gamemenu\VantoraConfig.xml' \
      >"$results/file.one"
    windows
    VX_FAKESHELL_IN_MEMORY=1 run 'D:\Halv\gamemenu\wine_bench_pieces.exe' role \
      >"$results/steps.one"
    run "$bin/wine_bench_floor.exe" module 'D:\Halv\gamemenu\VantoraOcx.ocx' "${imports[@]}" \
      >"$results/module.one"
    if [ "$i" -gt 0 ]; then
      cat "$results/role.one" >>"$results/role.ours"
      cat "$results/start.one" >>"$results/role.start"
      cat "$results/start.one" >>"$results/start.steps"
      cat "$results/file.one" >>"$results/role.file"
      cat "$results/dom.one" >>"$results/role.floor"
      cat "$results/steps.one" >>"$results/role.steps"
      cat "$results/module.one" >>"$results/module.steps"
    fi
  done
  rm -f "$gamemenu/wine_bench_pieces.exe"
  row "creating the control + the client role selection (\`KVIO_ISServerOrClient(\"客户端\")\`, a process each run, both companion modules present, the window collection in memory); floor: what the start must do, in plain Win32 (both companions loaded and started, the window sweep, the client manager's request, the install root, the dispatcher and option documents, the statistics socket and its thread, the presentation)" \
    "$results/role.ours" "$results/role.start" "<= 1.15"
  row "the same; floor: an MSXML DOM document created and the configuration file loaded (information: the largest single step of the start)" \
    "$results/role.ours" "$results/role.floor" "-"
  row "the same, the window collection's state file read at every call (as the end-to-end tests have it); floor: what the start must do (information: the collection's own file work)" \
    "$results/role.file" "$results/role.start" "-"
  awk '$1 == "note" && $2 == "creation" { print "run", $3 }' "$results/role.ours" >"$results/create.ours"
  notes+=("creation alone (CoCreateInstance, the module's load included): $(ms "$(median "$results/create.ours")") ms (median); DLLs loaded once it is made: $(awk '$1 == "note" && $2 == "loaded" { $1 = $2 = ""; sub(/^ +/, ""); print; exit }' "$results/role.ours")")
  notes+=("the client role selection's steps one by one (the control's libraries called in a process of its own, collection in memory), median ms: $(step_medians "$results/role.steps")")
  notes+=("what the start must do, its steps one by one in plain Win32, median ms: $(step_medians "$results/start.steps")")
  notes+=("the module's load step by step in a process of its own, the DLLs it imports first, then the module and its class object, median ms: $(step_medians "$results/module.steps")")
}

# check_packages <view file> <since> <package>...: each package is the view file's bytes behind
# a header of the right magic, version, length and checksum, stamped between <since> (seconds
# since 1970) and now. Once, after the runs: the programs check each run's header and stamp.
check_packages() {
  python3 - "$@" <<'EOF'
import array, struct, sys, time
source, since, packages = sys.argv[1], float(sys.argv[2]), sys.argv[3:]
data = open(source, "rb").read()
assert sys.byteorder == "little"
for path in packages:
    pak = bytearray(open(path, "rb").read())
    magic, version, length, low, high, checksum = struct.unpack_from("<6I", pak)
    pak[20:24] = bytes(4)
    words = array.array("H", pak[: len(pak) & ~1])
    summed = (sum(words) + (pak[-1] if len(pak) & 1 else 0)) & 0xFFFFFFFF
    packed = ((high << 32 | low) - 116444736000000000) / 1e7
    wrong = [what for what, bad in (
        ("magic", magic != 0x474D4353), ("version", version != 0x101),
        ("length", length != len(data)), ("data", pak[24:] != data),
        ("checksum %08X, not %08X" % (checksum, summed), checksum != summed),
        ("time of packing", not since - 1 <= packed <= time.time() + 1)) if bad]
    if wrong:
        sys.exit("%s: wrong %s" % (path, ", ".join(wrong)))
EOF
}

# package <MiB>...: the package of view files of those sizes.
package() {
  local mib bytes since pack_uncounted=3
  for mib in "$@"; do
    say "package, $mib MiB"
    view_file "$mib"
    bytes=$(stat -c %s "$menu/VantoraConfig.xml")
    # Three runs of each side are not counted: the first writes of a case go into memory the
    # machine has not used lately, which here costs up to several times the write, and with one
    # they fell on ours' first counted runs (ours takes the first turn). An earlier package
    # stands at both places, as a café's does, so that every run replaces one; it is not a
    # package's size, so that a first run that wrote nothing fails. It and the view file are on
    # the disk before the runs, so that no writeback of the set-up falls on a run.
    head -c "$bytes" /dev/zero >"$menu/VantoraConfig_XML.pak"
    cp "$menu/VantoraConfig_XML.pak" "$menu/floor.pak"
    sync "$menu/VantoraConfig.xml" "$menu/VantoraConfig_XML.pak" "$menu/floor.pak"
    since=$(date +%s.%N)
    in_turn "pack-$mib" 0 2 "$results/pack-$mib.ours" "$bin/wine_bench_ours.exe" pack \
      'X:\QelDir\HalvMenu\VantoraConfig_XML.pak' $((bytes + 24)) "$runs" "$pack_uncounted"
    in_turn "pack-$mib" 1 2 "$results/pack-$mib.floor" "$bin/wine_bench_floor.exe" pack \
      'X:\QelDir\HalvMenu\VantoraConfig.xml' 'X:\QelDir\HalvMenu\floor.pak' "$runs" \
      "$pack_uncounted"
    turns_done
    check_packages "$menu/VantoraConfig.xml" "$since" "$menu/VantoraConfig_XML.pak" "$menu/floor.pak"
    row "package of a $mib MiB view file (\`KVSIO_MakeXMLPak\`, $pack_uncounted runs of each side not counted); floor: what the package must do, in plain Win32 (the network drive's root read, the file read whole, the header and its checksum, written as a new file, flushed, moved over the earlier package; both packages' bytes checked after the runs)" \
      "$results/pack-$mib.ours" "$results/pack-$mib.floor" "<= 1.25"
    # Every run of both sides in its order, for the spread: a run whose write met memory the
    # machine had not used lately stands far above the rest, on either side.
    notes+=("package of $mib MiB, each pair of runs in order, ours / floor ms: $(paste <(runs_of "$results/pack-$mib.ours") <(runs_of "$results/pack-$mib.floor") | awk '{ printf "%s" ($1 < 0.1 ? "%.2f" : "%.0f") " / " ($2 < 0.1 ? "%.2f" : "%.0f"), sep, $1 * 1000, $2 * 1000; sep = ", " }')")
    notes+=("package of $mib MiB, private memory growth while packing (the highest of the runs): ours $(ratio "$(growth "$results/pack-$mib.ours")" "$bytes")x the file, floor $(ratio "$(growth "$results/pack-$mib.floor")" "$bytes")x (goal for ours: <= 1.2)")
    rm -f "$menu/VantoraConfig_XML.pak" "$menu/floor.pak"
  done
  view_file 0
}

for c in "${cases[@]}"; do
  case $c in
    first-click) first_click 1000 5000 ;;
    first-click-large) first_click 5000 20000 ;;
    up-to-date) up_to_date ;;
    create-role) create_role ;;
    package) package 10 100 ;;
    package-large) package 300 ;;
    page-memory) page_memory ;;
    admin-sync) admin_sync ;;
  esac
done

printf '\nWine tier: the Release control under %s, %s counted runs after one not counted (more where a row says), tree %s\n\n' \
  "$(wine --version)" "$runs" "$commit"
printf '| case | ours min / median | floor min / median | ours / floor, min / median | ours / floor, median of the pairs | goal | met |\n'
printf '|---|---|---|---|---|---|---|\n'
printf '%s\n' "${rows[@]}"
printf '\n'
for n in "${notes[@]}"; do printf -- '- %s\n' "$n"; done

# Nothing left in the prefix's temporary folders.
left=$(comm -13 <(printf '%s\n' "$temp_before") <(find "$VX_WINEPREFIX"/drive_c/users/*/Temp \
  "$VX_WINEPREFIX/drive_c/windows/temp" -mindepth 1 -maxdepth 1 2>/dev/null | LC_ALL=C sort))
if [ -n "$left" ]; then
  printf 'left in the prefix'"'"'s temporary folders: %s\n' "$left" >&2
  exit 1
fi
