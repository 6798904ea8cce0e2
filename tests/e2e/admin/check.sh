#!/usr/bin/env bash
# `VantoraAdmin check` in a café of its own, made as the demo makes one (the Qel set-up, the
# network drive X:, the install root D:\Halv\, the two managers, the statistics server, the
# browser windows through fakeshell, the control registered): a healthy café checks ok, its
# JSON holds the console's facts, and each fault breaks the café in one place and is put back:
# a missing network drive, a view file that is not valid XML, a bound folder that is gone, a
# statistics server that does not answer, an unregistered control. Each gives its line and
# exit status 1. Warnings that leave the status at 0: programs that get the shell's icon, icon
# folders that no view owns, a control registered from another folder, and (in a 64-bit
# prefix) a boot value that the other registry view holds differently. `stats` lists the
# statistics server's table in the popularity order, and says what to do when it is silent.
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
  start_statsd "$work/statsd.log" --table "$(winpath "$work/stats-table.txt")" ||
    fail "the statistics server did not start: $(cat "$work/statsd.log.err")"
}
start_stats
trap 'code=$?; kill "$statsd_pid" 2>/dev/null || true; stop_managers; (exit $code); end_prefixes' EXIT
run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"

# ---- the checks ----
admin="$(winpath "$build/bin/VantoraAdmin.exe")"
status=0
# admin_run <command> <name>: the command's console output and its JSON output in the café as
# it is now, as UTF-8 in <name>.txt and <name>.json; their exit statuses in <name>.status
# ("console json").
admin_run() {
  local console=0 json=0
  run "$admin" "$1" >"$work/$2.gbk" 2>"$work/$2.err" || console=$?
  run "$admin" "$1" --json >"$work/$2.json" 2>>"$work/$2.err" || json=$?
  iconv -f GBK -t UTF-8 "$work/$2.gbk" | tr -d '\r' >"$work/$2.txt"
  echo "$console $json" >"$work/$2.status"
}
# check_run <name>: the check reports as <name>.txt and <name>.json.
check_run() { admin_run check "$1"; }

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
if want == 0 and l is not None and l["level"] == "warning" and l["advice"] == "":
    problems.append("the warning %s gives no advice" % ident)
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
# Every program has an icon of its own, no icon folder is left over, and both registry views agree.
expect healthy 0 'not [x["id"] for x in r["lines"] if x["id"].startswith(("shell_icons:", "leftover:")) or x["id"].endswith(":other_view")]' install_root
grep -q '结论: 没有问题' "$work/healthy.txt" || { echo "healthy: no conclusion line"; status=1; }

# A missing network drive.
rm "$VX_WINEPREFIX/dosdevices/x:"
check_run no-drive
expect no-drive 1 'not f["present"] and "请检查网络盘" in l["advice"]' net_drive
# check --log FILE: the report's lines behind the local time, between the run's start and its
# end with the exit status, as the console got them.
log_status=0
run "$admin" check --log "$(winpath "$work/check.log")" >"$work/check-log.gbk" 2>"$work/check-log.err" ||
  log_status=$?
report=$(iconv -f GBK -t UTF-8 "$work/check-log.gbk" | tr -d '\r' | sed '/^ *$/d')
iconv -f GBK -t UTF-8 "$work/check-log.err" | tr -d '\r' | sed '/^ *$/d' >"$work/check-log.err.txt"
logged=$(iconv -f GBK -t UTF-8 "$work/check.log" | tr -d '\r')
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} '
want=$(printf '开始: VantoraAdmin check\n%s\n结束: 退出码 1 (有问题)' "$report")
# The lines it wrote to standard error are in the log too, wherever they came.
if [ "$log_status" -ne 1 ] || grep -Evq "^$stamp" <<<"$logged" ||
   [ "$(sed -E "s/^$stamp//" <<<"$logged" | grep -vxF -f "$work/check-log.err.txt")" != "$want" ] ||
   ! grep -q '请检查网络盘' <<<"$logged"; then
  echo "check --log: status $log_status, the log holds:"; cat "$work/check.log"; echo "expected:"; echo "$want"
  status=1
fi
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

# stats_run <name>: the stats reports as <name>-stats.txt and <name>-stats.json.
stats_run() { admin_run stats "$1-stats"; }
# The table in the popularity sort's order: of the two games with 3 clicks, 扫雷 before 传奇,
# as the sort orders the table's names (not in name order), each with its count, and the
# answer's time.
stats_run healthy
/usr/bin/python3 - "$work/healthy-stats" <<'EOF2' || { cat "$work/healthy-stats.txt" "$work/healthy-stats.err"; status=1; }
import json, re, sys
base = sys.argv[1]
problems = []
if open(base + ".status").read().split() != ["0", "0"]:
    problems.append("exit statuses %s" % open(base + ".status").read().strip())
r = json.load(open(base + ".json", encoding="utf-8"))
order = [("Warcraft III", 4), ("扫雷", 3), ("传奇", 3), ("写字板", 2)]
if [(g["name"], g["count"]) for g in r["games"]] != order or not r["answered"] or r["status"]:
    problems.append("the JSON: %s" % json.dumps(r, ensure_ascii=False))
if not 0 <= r["ms"] <= 2000:
    problems.append("answer time %s" % r["ms"])
console = open(base + ".txt", encoding="utf-8").read()
rows = [(m.group(2), int(m.group(1))) for m in re.finditer(r"^ +(\d+)  (.+)$", console, re.M)]
if rows != order or not re.search(r"127\.0\.0\.1:5321 在 \d+ 毫秒内回答, 4 个游戏", console):
    problems.append("the console: %r" % console)
for p in problems:
    print("stats, healthy: " + p)
sys.exit(1 if problems else 0)
EOF2

# A menu's own list, named: sorted as the page's list is, where 记事本 (0 clicks, not in the
# table) puts 传奇 before 扫雷, as the demo's player sees it.
listed=0
run "$admin" stats --json "$(gbk 扫雷)" "$(gbk 记事本)" "$(gbk 写字板)" 'Warcraft III' "$(gbk 传奇)" \
  >"$work/listed-stats.json" 2>"$work/listed-stats.err" || listed=$?
/usr/bin/python3 - "$work/listed-stats.json" "$listed" <<'EOF2' || { cat "$work/listed-stats.json" "$work/listed-stats.err"; status=1; }
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
order = [("Warcraft III", 4), ("传奇", 3), ("扫雷", 3), ("写字板", 2), ("记事本", 0)]
if sys.argv[2] != "0" or [(g["name"], g["count"]) for g in r["games"]] != order or not r["listed"] \
        or r["table_size"] != 4:
    print("stats of a menu's list answered %s: %s" % (sys.argv[2], json.dumps(r, ensure_ascii=False)))
    sys.exit(1)
EOF2

# A statistics server that does not answer: check's problem line, and stats fails with the same
# advice.
kill "$statsd_pid"
wait "$statsd_pid" 2>/dev/null || true
check_run no-stats
expect no-stats 1 'not f["answered"] and "1 秒内没有回答" in l["text"]' statistics
stats_run no-stats
/usr/bin/python3 - "$work/no-stats" <<'EOF2' || { cat "$work/no-stats-stats.txt"; status=1; }
import json, sys
base = sys.argv[1]
check = {l["id"]: l for l in json.load(open(base + ".json", encoding="utf-8"))["lines"]}
advice = check["statistics"]["advice"]
r = json.load(open(base + "-stats.json", encoding="utf-8"))
console = open(base + "-stats.txt", encoding="utf-8").read()
problems = []
if open(base + "-stats.status").read().split() != ["1", "1"]:
    problems.append("exit statuses %s" % open(base + "-stats.status").read().strip())
if r["answered"] or r["advice"] != advice or "两次询问" not in r["text"] or "games" in r:
    problems.append("the JSON: %s" % json.dumps(r, ensure_ascii=False))
if advice not in console or r["text"] not in console:
    problems.append("the console: %r" % console)
for p in problems:
    print("stats, silent server: " + p)
sys.exit(1 if problems else 0)
EOF2
start_stats

# An unregistered control.
run regsvr32 /s /u 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 /u answered $?"
check_run unregistered
# The advice names the regsvr32 that registers a 32-bit control (SysWOW64's on 64-bit Windows)
# and the control's whole path.
if [ "$prefix_kind" = win64 ]; then regsvr32='SysWOW64\\regsvr32.exe'; else regsvr32='System32\\regsvr32.exe'; fi
expect unregistered 1 'not f["registered"] and l["advice"].lower().endswith(("\\'"$regsvr32"' \"d:\\halv\\gamemenu\\vantoraocx.ocx\"").lower())' control
run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"

# The control registered from another folder: one warning, which says to register the install
# root's control and to run VantoraAdmin beside it; no second one to move VantoraAdmin elsewhere.
mkdir -p "$d/Other"
cp "$build/bin/VantoraOcx.ocx" "$d/Other/"
run regsvr32 /s 'D:\Other\VantoraOcx.ocx' || fail "regsvr32 answered $?"
check_run elsewhere
expect elsewhere 0 'l["level"] == "warning" and f["server"].lower() == "d:\\other\\vantoraocx.ocx" and "regsvr32.exe \"D:\\Halv\\gamemenu\\VantoraOcx.ocx\"" in l["advice"] and "D:\\Halv\\gamemenu\\ 运行 VantoraAdmin.exe" in l["advice"] and "admin_place" not in [x["id"] for x in r["lines"]]' control_place
run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"

# Programs that get the shell's icon: a file that is no program, a shortcut to a text file; a
# shortcut to a program with an icon is not named, nor are the programs themselves.
casual="$x/Games/$(gbk 休闲游戏)"
printf 'no program' >"$casual/$(gbk 说明).exe"
printf 'text' >"$x/Games/readme.txt"
run "$(winpath "$build/bin/mklink.exe")" "$(gbk 'X:\Games\休闲游戏\读我.lnk')" 'X:\Games\readme.txt' >/dev/null ||
  fail "the shortcut was not made"
run "$(winpath "$build/bin/mklink.exe")" "$(gbk 'X:\Games\休闲游戏\写字板.lnk')" \
  "$(winpath "$x/Games/$(gbk 休闲游戏)/$(gbk 记事本).exe")" >/dev/null || fail "the shortcut was not made"
check_run shell-icons
expect shell-icons 0 'l["level"] == "warning" and f["count"] == 2 and sorted(f["programs"].split("\n")) == ["说明.exe", "读我.lnk -> X:\\Games\\readme.txt"] and "说明.exe" in l["text"]' 'shell_icons:休闲游戏'
rm "$casual/$(gbk 说明).exe" "$casual/$(gbk 读我).lnk" "$casual/$(gbk 写字板).lnk" "$x/Games/readme.txt"

# Another value in the 64-bit view than the 32-bit one the control reads: both are named.
if [ "$prefix_kind" = win64 ]; then
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 10.9.9.9 /reg:64 /f >/dev/null ||
    fail "reg answered $?"
  check_run other-view
  expect other-view 0 'l["level"] == "warning" and f["used"] == "127.0.0.1" and f["other"] == "10.9.9.9" and f["used_view"] == "32-bit" and f["other_view"] == "64-bit" and "10.9.9.9" in l["text"] and "127.0.0.1" in l["text"]' server_address:other_view
  run reg delete 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /reg:64 /f >/dev/null || fail "reg answered $?"
fi
# Boot values the control cannot use, each named with its key, view and the type it should
# be; a usable value of another type is a warning. Each is put back.
qel='HKLM\SOFTWARE\Halvik\Qel'
run reg add "$qel" /v AppPath /t REG_SZ /d '' /f >/dev/null
check_run empty-app-path
expect empty-app-path 1 'not f["usable"] and f["path"] == "\\" and "AppPath" in l["text"] and "REG_SZ" in l["advice"]' install_root
run reg add "$qel" /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
run reg add "$qel" /v ServerIp /t REG_DWORD /d 0x0100007F /f >/dev/null
check_run number-server-ip
expect number-server-ip 1 'f["type"] == "REG_DWORD" and not f["usable"] and "ServerIp" in l["text"] and "REG_SZ" in l["advice"]' server_address
run reg add "$qel" /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
run reg add "$qel" /v RegDrive /t REG_SZ /d 1 /f >/dev/null
check_run digit-reg-drive
expect digit-reg-drive 1 'not f["usable"] and "RegDrive" in l["text"] and "0x31" in l["text"]' net_drive
run reg add "$qel" /v RegDrive /t REG_DWORD /d 0x58 /f >/dev/null
check_run number-reg-drive
expect number-reg-drive 0 'l["level"] == "warning" and f["usable"] and f["type"] == "REG_DWORD" and f["root"] == "X:\\QelDir\\"' net_drive
run reg add "$qel" /v RegDrive /t REG_SZ /d X /f >/dev/null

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

# Icon folders left by views that are gone, in the shared and (beside the control, where
# VantoraAdmin now runs) the local tree, each named with its size; the folders of the views and
# the folder above a nested view's are not.
mkdir -p "$icons_shared/$(gbk 旧分类)/sub" "$icons_shared/$(gbk 网络游戏)/$(gbk 旧)" "$icons_local/Gone"
head -c 100 /dev/zero >"$icons_shared/$(gbk 旧分类)/a.ico"
head -c 50 /dev/zero >"$icons_shared/$(gbk 旧分类)/sub/b.ico"
head -c 7 /dev/zero >"$icons_shared/$(gbk 网络游戏)/$(gbk 旧)/c.ico"
head -c 10 /dev/zero >"$icons_local/Gone/x.ico"
admin_outside=$admin
admin='D:\Halv\gamemenu\VantoraAdmin.exe'
check_run leftovers
admin=$admin_outside
leftovers='sorted((x["id"], x["facts"]["files"], x["facts"]["bytes"]) for x in r["lines"] if x["id"].startswith("leftover:"))'
expect leftovers 0 "$leftovers"' == [("leftover:local:Gone", 1, 10), ("leftover:shared:旧分类", 2, 150), ("leftover:shared:网络游戏\\旧", 1, 7)]' 'leftover:shared:旧分类'
expect leftovers 0 'l["level"] == "warning" and "150 字节" in l["text"] and f["path"] == "X:\\QelDir\\HalvMenu\\Icon\\旧分类"' 'leftover:shared:旧分类'
rm -rf "$icons_shared/$(gbk 旧分类)" "$icons_shared/$(gbk 网络游戏)/$(gbk 旧)" "$icons_local/Gone"

# --help explains every command and exits 0; a command or an argument it does not know is a
# usage error that names what it did not understand.
help=0
run "$admin" --help >"$work/help.gbk" || help=$?
iconv -f GBK -t UTF-8 "$work/help.gbk" >"$work/help.txt"
[ $help -eq 0 ] && grep -q 'VantoraAdmin check' "$work/help.txt" && grep -q 'VantoraAdmin sync' "$work/help.txt" &&
  grep -q 'VantoraAdmin stats \[--json\]' "$work/help.txt" ||
  { echo "--help answered $help:"; cat "$work/help.txt"; status=1; }
for args in chek 'check --jsn' 'stats --verbose' 'sync -n'; do
  usage=0
  # shellcheck disable=SC2086
  run "$admin" $args >"$work/usage.out" 2>"$work/usage.err" || usage=$?
  bad=${args##* }
  [ $usage -eq 2 ] && grep -qF -- "$bad" "$work/usage.err" && grep -q 'VantoraAdmin check' "$work/usage.out" ||
    { echo "'$args' answered $usage, not 2 naming $bad:"; cat "$work/usage.err"; status=1; }
done

[ $status -eq 0 ] && echo "check: a healthy café ok; each fault its line and status 1; JSON as the console; stats in the sort's order"
exit $status
