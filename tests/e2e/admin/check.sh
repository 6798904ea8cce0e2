#!/usr/bin/env bash
# `VantoraAdmin check` in a café of its own, made as the demo makes one (the Qel set-up, the
# network drive X:, the install root D:\Halv\, the two managers, the statistics server, the
# browser windows through fakeshell, the control registered): a healthy café checks ok, its
# JSON holds the console's facts, and each fault breaks the café in one place and is put back:
# a missing network drive, a view file that is not valid XML, a bound folder that is gone, a
# statistics server that does not answer, an unregistered control. Each gives its line and
# exit status 1.
#   check.sh <source tree> <Win32 build tree> <work folder>
set -euo pipefail
source_tree=$1
build=$2
work=$3

source "$source_tree/tests/e2e/e2e_common.sh"
private_network "$0" "$@"  # the statistics server's port is fixed and the machine's
fresh_prefix admin-check

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
rm -rf "$work"
mkdir -p "$work"
x=$work/drive-x
d=$work/drive-d
wine_bin=/usr/lib/i386-linux-gnu/wine/i386-windows

# ---- the café ----
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
mkdir -p "$x/QelDir/HalvMenu" "$d/Halv/gamemenu" "$d/Halv/GameMenu"
map_drive X "$x"
map_drive D "$d"
for f in VantoraConfig.xml DispatherConfig.xml; do
  iconv -f UTF-8 -t GBK "$source_tree/demo/config/$f" >"$x/QelDir/HalvMenu/$f"
  cp "$x/QelDir/HalvMenu/$f" "$d/Halv/gamemenu/$f"
done
mkdir -p "$x/Games/$(gbk 休闲游戏)" "$x/Games/RPG"
cp "$wine_bin/winemine.exe" "$x/Games/$(gbk 休闲游戏)/$(gbk 扫雷).exe"
cp "$wine_bin/notepad.exe" "$x/Games/$(gbk 休闲游戏)/$(gbk 记事本).exe"
cp "$wine_bin/taskmgr.exe" "$x/Games/RPG/Warcraft III.exe"
cp "$build/bin/VantoraOcx.ocx" "$build/bin/VantoraS.dll" "$build/bin/VantoraC.dll" "$d/Halv/gamemenu/"
cp "$build/bin/recorder.exe" "$d/Halv/GameMenu/BrellinCln.exe"

key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
run reg add "$key" /ve /t REG_SZ /d "$(winpath "$build/bin/fakeshell.dll")" /f >/dev/null
run reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null
export VX_FAKESHELL_WINDOWS VX_FAKESHELL_LOG
VX_FAKESHELL_WINDOWS=$(winpath "$work/windows.txt")
VX_FAKESHELL_LOG=$(winpath "$work/windows.log")
printf 'window\t1\tbrowser\tstmv\t%s\nwindow\t2\tbrowser\tstmv\t%s\nwindow\t3\tbrowser\tstmv\t%s\n' \
  "$(gbk 'Halv游戏菜单--服务端')" "$(gbk 'Halv游戏菜单--客户端')" "$(gbk '今日新闻')" >"$work/windows.txt"

start_manager server 0 "$work/server-manager.log"
start_manager client 0 "$work/client-manager.log"
iconv -f UTF-8 -t GBK "$source_tree/demo/config/stats_table.txt" >"$work/stats-table.txt"
start_stats() {
  start_statsd "$work/statsd.log" --table "$(winpath "$work/stats-table.txt")" --lifetime 300000 ||
    fail "the statistics server did not start: $(cat "$work/statsd.log.err")"
}
start_stats
trap 'kill "$statsd_pid" 2>/dev/null || true; stop_managers; WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true' EXIT
run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"

# ---- the checks ----
admin="$(winpath "$build/bin/VantoraAdmin.exe")"
status=0
# check_run <name>: the console report and the JSON report of the café as it is now, as UTF-8
# in <name>.txt and <name>.json; their exit statuses in <name>.status ("console json").
check_run() {
  local console=0 json=0
  run "$admin" check >"$work/$1.gbk" 2>"$work/$1.err" || console=$?
  run "$admin" check --json >"$work/$1.json" 2>>"$work/$1.err" || json=$?
  iconv -f GBK -t UTF-8 "$work/$1.gbk" | tr -d '\r' >"$work/$1.txt"
  echo "$console $json" >"$work/$1.status"
}

# expect <name> <status> <python condition on the report r and its line l of the id> <id>:
# both runs exit with <status>, the JSON parses, its console twin shows each JSON line's text,
# and the condition holds for the line of that id.
expect() {
  local name=$1 want=$2 condition=$3 id=$4
  if ! /usr/bin/python3 - "$work/$name" "$want" "$id" "$condition" <<'EOF'; then
import json, re, sys
base, want, ident, condition = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
problems = []
statuses = open(base + ".status").read().split()
if statuses != [str(want)] * 2:
    problems.append("exit statuses %s, wanted %d for both" % (statuses, want))
try:
    r = json.load(open(base + ".json", encoding="utf-8"))
except ValueError as e:
    print("%s: the JSON does not parse: %s" % (base, e))
    sys.exit(1)
# The two runs are apart in time: the statistics server's answer time may differ.
def timeless(text):
    return re.sub(r"\d+ 毫秒", "<n> 毫秒", text)
console = timeless(open(base + ".txt", encoding="utf-8").read())
if r["status"] != want:
    problems.append("JSON status %s" % r["status"])
for line in r["lines"]:
    if timeless(line["text"]) not in console:
        problems.append("console lacks the JSON's line %r" % line["text"])
    if line["level"] != "ok" and line["advice"] not in console:
        problems.append("console lacks the advice %r" % line["advice"])
lines = {line["id"]: line for line in r["lines"]}
l = lines.get(ident)
if l is None:
    problems.append("no line %s" % ident)
elif not eval(condition, {"r": r, "l": l, "f": l["facts"]}):
    problems.append("line %s fails %s: %s" % (ident, condition, json.dumps(l, ensure_ascii=False)))
problems_lines = [line["id"] for line in r["lines"] if line["level"] == "problem"]
if want == 0 and problems_lines:
    problems.append("problems in a healthy café: %s" % problems_lines)
if want == 1 and problems_lines != [ident] and ident not in problems_lines:
    problems.append("the fault's line is not a problem: %s" % problems_lines)
for p in problems:
    print("%s: %s" % (base, p))
sys.exit(1 if problems else 0)
EOF
    echo "--- $name, the console report:"; cat "$work/$name.txt"; cat "$work/$name.err"
    status=1
  fi
}

# A healthy café.
check_run healthy
expect healthy 0 'f["path"] == "D:\\Halv\\" and f["view"] in ("only", "32-bit") and f["key"] == "HKLM\\SOFTWARE\\Halvik\\Qel"' install_root
expect healthy 0 'f["root"] == "X:\\QelDir\\" and f["present"]' net_drive
expect healthy 0 'f["answered"] and f["games"] == 4 and 0 <= f["ms"] <= 1000' statistics
expect healthy 0 'f["programs"] == 2 and f["folder"] == "X:\\Games\\休闲游戏"' 'view:休闲游戏'
expect healthy 0 'f["programs"] == 1' 'view:网络游戏/RPG'
expect healthy 0 'not f["bound"]' 'view:常用工具'
expect healthy 0 'f["active"] == "VantoraConfig.xml"' client:dispatcher
expect healthy 0 'f["mode"] == 2 and f["full_screen"]' run_mode
expect healthy 0 'f["Exp_StartMemory"] and f["Exp_StopMemory"]' companion:VantoraS.dll
expect healthy 0 'f["present"]' server_manager
expect healthy 0 'f["server_windows"] == 1 and f["client_windows"] == 1' windows
expect healthy 0 'f["server"].lower() == "d:\\halv\\gamemenu\\vantoraocx.ocx" and f["server_present"]' control
expect healthy 0 'f["safe_for_scripting"] and f["safe_for_initializing"]' safety
# Run from the build tree, not beside the control: the local copies it counts are not the click's.
expect healthy 0 'l["level"] == "warning" and f["control_folder"] == "D:\\Halv\\gamemenu\\"' admin_place
grep -q '结论: 没有问题' "$work/healthy.txt" || { echo "healthy: no conclusion line"; status=1; }

# A missing network drive.
rm "$VX_WINEPREFIX/dosdevices/x:"
check_run no-drive
expect no-drive 1 'not f["present"] and "请检查网络盘" in l["advice"]' net_drive
map_drive X "$x"

# A view file that is not valid XML: the file and its broken line.
views="$x/QelDir/HalvMenu/VantoraConfig.xml"
cp "$views" "$work/views.good"
sed -i '5s|/>|>|' "$views"  # the first ViewInfo is left open
check_run bad-xml
expect bad-xml 1 'not f["valid"] and f["line"] > 4 and "VantoraConfig.xml" in l["text"] and str(f["line"]) in l["text"]' view_file
cp "$work/views.good" "$views"

# A bound folder that is gone.
mv "$x/Games/RPG" "$x/Games/RPG.away"
check_run no-folder
expect no-folder 1 'f["bound"] and not f["present"] and f["folder"] == "X:\\Games\\RPG"' 'view:网络游戏/RPG'
mv "$x/Games/RPG.away" "$x/Games/RPG"

# A bound folder written with a trailing blank: its attributes are found, the listing of the
# click names no folder.
sed -i 's|ViewAssociatePath="X:\\Games\\RPG"|ViewAssociatePath="X:\\Games\\RPG "|' "$views"
grep -q 'RPG "' "$views" || fail "the view file was not changed"
check_run blank-folder
expect blank-folder 1 'f["bound"] and not f["present"] and f["folder"] == "X:\\Games\\RPG "' 'view:网络游戏/RPG'
cp "$work/views.good" "$views"

# A statistics server that does not answer.
kill "$statsd_pid"
wait "$statsd_pid" 2>/dev/null || true
check_run no-stats
expect no-stats 1 'not f["answered"] and "1 秒内没有回答" in l["text"]' statistics
start_stats

# An unregistered control.
run regsvr32 /s /u 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 /u answered $?"
check_run unregistered
expect unregistered 1 'not f["registered"] and "regsvr32" in l["advice"]' control
run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"

# The client's active configuration names other views than the view file: the views checked
# are the view file's, whatever configuration was read last.
client_config="$d/Halv/gamemenu/VantoraConfig.xml"
cp "$client_config" "$work/client-config.good"
gbk '<?xml version="1.0" encoding="GBK"?>
<VantoraConfig><VantoraAttr>
<ViewInfo ViewName="客户端视图" ViewAssociateCheck="1" ViewAssociatePath="X:\Elsewhere"/>
</VantoraAttr><OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET></VantoraConfig>' >"$client_config"
check_run other-client-config
expect other-client-config 0 'f["programs"] == 2 and "view:客户端视图" not in [x["id"] for x in r["lines"]]' 'view:休闲游戏'
cp "$work/client-config.good" "$client_config"

# Put back, the café checks ok again: every fault above was the only one.
check_run healthy-again
expect healthy-again 0 'f["answered"]' statistics

# ---- the dry run against the tab clicks ----
# Run from beside the control, as an administrator does: the local icon folder is the control's.
# Each round: the plan of every view, then one click of each tab through the control; what the
# clicks made and removed in each icon folder is what the plan said. A stale shared and a stray
# local icon give the removals something to do.
cp "$build/bin/VantoraAdmin.exe" "$d/Halv/gamemenu/"
icons_shared=$x/QelDir/HalvMenu/Icon
icons_local=$d/Halv/gamemenu/Icon
rpg="$(gbk 网络游戏)/RPG"
mkdir -p "$icons_shared/$rpg" "$icons_local/$rpg"
printf 'stale' >"$icons_shared/$rpg/Gone.ico"
printf 'stray' >"$icons_local/$rpg/Stray.ico"
icon_list() { if [ -d "$1" ]; then (cd "$1" && find . -type f -name '*.ico' | LC_ALL=C sort); fi; }
for round in 1 2 3; do
  run 'D:\Halv\gamemenu\VantoraAdmin.exe' check --json >"$work/plan$round.json" \
    2>>"$work/plan.err" || true
  icon_list "$icons_shared" >"$work/shared-before$round"
  icon_list "$icons_local" >"$work/local-before$round"
  run cscript //nologo "$(winpath "$build/tests/e2e/admin/click_once.js")" ||
    { echo "round $round: the clicks failed"; status=1; }
  icon_list "$icons_shared" >"$work/shared-after$round"
  icon_list "$icons_local" >"$work/local-after$round"
  /usr/bin/python3 - "$work" "$round" <<'EOF' || status=1
import json, sys
work, round_ = sys.argv[1], sys.argv[2]
r = json.load(open("%s/plan%s.json" % (work, round_), encoding="utf-8"))
plan = {k: 0 for k in ("to_make", "to_remove", "to_copy", "to_remove_local")}
for line in r["lines"]:
    for k in plan:
        plan[k] += line["facts"].get(k, 0)
def listed(name):
    return set(open("%s/%s%s" % (work, name, round_), "rb").read().splitlines())
done = {
    "to_make": len(listed("shared-after") - listed("shared-before")),
    "to_remove": len(listed("shared-before") - listed("shared-after")),
    "to_copy": len(listed("local-after") - listed("local-before")),
    "to_remove_local": len(listed("local-before") - listed("local-after")),
}
first = {"to_make": 3, "to_remove": 1, "to_copy": 0, "to_remove_local": 1}
if any(line["id"] == "admin_place" for line in r["lines"]):
    print("round %s: beside the control, yet told it is not" % round_)
    sys.exit(1)
if plan != done or (round_ == "1" and plan != first) or (round_ == "3" and any(plan.values())):
    print("round %s: the plan %s, the clicks did %s" % (round_, plan, done))
    sys.exit(1)
EOF
done

# --help explains both commands and exits 0; a command it does not know is a usage error.
help=0
run "$admin" --help >"$work/help.gbk" || help=$?
iconv -f GBK -t UTF-8 "$work/help.gbk" >"$work/help.txt"
[ $help -eq 0 ] && grep -q 'VantoraAdmin check' "$work/help.txt" && grep -q 'VantoraAdmin sync' "$work/help.txt" ||
  { echo "--help answered $help:"; cat "$work/help.txt"; status=1; }
usage=0
run "$admin" chek >/dev/null 2>&1 || usage=$?
[ $usage -eq 2 ] || { echo "an unknown command answered $usage, not 2"; status=1; }

[ $status -eq 0 ] && echo "check: a healthy café ok; each fault its line and status 1; JSON as the console"
exit $status
