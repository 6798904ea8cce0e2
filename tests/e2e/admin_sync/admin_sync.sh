#!/usr/bin/env bash
# VantoraAdmin sync in the demo's café (the Qel set-up, the network drive X: with the menu folder
# and the game folders, the install root D:\Halv\ with the control and VantoraAdmin.exe beside
# it in gamemenu\), in a fresh prefix.
#   admin_sync.sh <build tree> <folder of the GBK page script> <group>
#     same         sync on a fresh café makes the icons that clicking each tab makes, file for
#                  file and byte for byte, and the clicks after it change nothing
#     named        only the named category; a named category that is no bound view: status 1
#     interrupted  the shipped program with the test build's Ctrl+C variable set completes;
#                  the test build's Ctrl+C after the first icon: status 3, only whole icons;
#                  the next sync completes the café
#     log          --log FILE: each run's lines with their time, its start and its end with
#                  the status, appended; a log on a full disk: status 1, named; a log that
#                  cannot be opened: status 2, nothing done
#     failing      a program whose icon cannot be made is named, status 1; a program without
#                  an icon of its own gets the shell's and is no failure; a view file that is
#                  not valid XML, status 1
#     gone         a bound program folder that is gone, or a shared icon folder that cannot be
#                  listed: the category is named, status 1, and none of its icons is removed;
#                  with the folder back, sync is clean again
set -euo pipefail
build=$1
here=$2
group=$3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
fresh_prefix "admin-sync-$group"

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
work=$here/$group
rm -rf "$work"
mkdir -p "$work"

run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null

# cafe <name>: a fresh café in $work/<name>, which the prefix's X: and D: then name; sets $x, $d.
cafe() {
  local wine_bin=/usr/lib/i386-linux-gnu/wine/i386-windows
  x=$work/$1/drive-x
  d=$work/$1/drive-d
  mkdir -p "$x/QelDir/HalvMenu" "$d/Halv/gamemenu"
  iconv -f UTF-8 -t GBK "$repo/demo/config/VantoraConfig.xml" >"$x/QelDir/HalvMenu/VantoraConfig.xml"
  (
    cd "$x"
    mkdir -p "$(gbk 'Games/休闲游戏')" Games/RPG Games/Apps
    cp "$wine_bin/winemine.exe" "$(gbk 'Games/休闲游戏/扫雷.exe')"
    cp "$wine_bin/notepad.exe" "$(gbk 'Games/休闲游戏/记事本.exe')"
    cp "$wine_bin/wordpad.exe" Games/Apps/wordpad.exe
    cp "$wine_bin/taskmgr.exe" "Games/RPG/Warcraft III.exe"
    cp "$wine_bin/winhlp32.exe" "$(gbk 'Games/RPG/传奇.exe')"
  )
  cp "$build/bin/VantoraOcx.ocx" "$build/bin/VantoraAdmin.exe" "$d/Halv/gamemenu/"
  map_drive X "$x"
  map_drive D "$d"
  run "$(winpath "$build/bin/mklink.exe")" "$(gbk 'X:\Games\休闲游戏\写字板.lnk')" \
    'X:\Games\Apps\wordpad.exe' >/dev/null || fail "the shortcut was not made"
}
shared() { printf '%s' "$x/QelDir/HalvMenu/Icon"; }
local_icons() { printf '%s' "$d/Halv/gamemenu/Icon"; }

# sync <args...>: VantoraAdmin sync in the current café; its status in $status, its standard
# output and error (as UTF-8) in $out and $err.
# Arguments are UTF-8 here and GBK on the program's command line.
sync() {
  local args=() a
  for a in "$@"; do args+=("$(gbk "$a")"); done
  status=0
  run 'D:\Halv\gamemenu\VantoraAdmin.exe' sync "${args[@]}" >"$work/out" 2>"$work/err" ||
    status=$?
  read_output
}
# The program's output as UTF-8 lines (the C run time writes "\r\n").
read_output() {
  out=$(iconv -f GBK -t UTF-8 "$work/out" | tr -d '\r')
  err=$(iconv -f GBK -t UTF-8 "$work/err" | tr -d '\r')
}
said() { printf 'status %s\n--- stdout:\n%s\n--- stderr:\n%s\n' "$status" "$out" "$err"; }
expect_status() { [ "$status" -eq "$1" ] || fail "sync $2: expected status $1, $(said)"; }

# files <folder>: every file below it with its checksum (names as UTF-8); "-" for no folder.
files() {
  [ -d "$1" ] || { echo -; return; }
  (cd "$1" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum | iconv -f GBK -t UTF-8)
}
# stamps <folder>: every file and folder below it with its modification time.
stamps() { (cd "$1" && find . -printf '%P %T@\n' | LC_ALL=C sort); }

# whole_icons <folder>: each .ico below it is a whole icon file: its header's count of images,
# and its size the end of its last image as the directory gives it.
whole_icons() {
  /usr/bin/python3 - "$1" <<'PY'
import os, struct, sys
bad = []
count = 0
for top, _, names in os.walk(sys.argv[1]):
    for name in names:
        path = os.path.join(top, name)
        data = open(path, 'rb').read()
        count += 1
        if len(data) < 6 or struct.unpack('<HHH', data[:6])[:2] != (0, 1):
            bad.append(path); continue
        n = struct.unpack('<H', data[4:6])[0]
        end = 6 + 16 * n
        for k in range(n):
            size, offset = struct.unpack('<II', data[6 + 16 * k + 8:6 + 16 * k + 16])
            end = max(end, offset + size)
        if n == 0 or end != len(data):
            bad.append(path)
print(count)
if bad:
    sys.stderr.write('not whole: %s\n' % bad)
    sys.exit(1)
PY
}

case $group in
same)
  # The reference: the administrator's page clicks every tab twice through the control.
  cafe clicked
  run regsvr32 /s 'D:\Halv\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"
  run cscript //nologo "$(winpath "$here/click.js")" || fail "the clicks failed"
  clicked_shared=$(files "$(shared)")
  clicked_local=$(files "$(local_icons)")
  [ "$(echo "$clicked_shared" | wc -l)" -eq 5 ] || fail "the clicks made: $clicked_shared"

  cafe synced
  sync
  expect_status 0 "on a fresh café"
  grep -q '^同步结束：2/2 个分类，制作图标 5 个' <<<"$out" || fail "summary: $(said)"
  [ "$(files "$(shared)")" = "$clicked_shared" ] ||
    fail "shared icons differ:"$'\n'"$(diff <(echo "$clicked_shared") <(files "$(shared)"))"
  [ "$(files "$(local_icons)")" = "$clicked_local" ] ||
    fail "local icons differ:"$'\n'"$(diff <(echo "$clicked_local") <(files "$(local_icons)"))"

  # The clicks after it change nothing: no file made, replaced or removed.
  before_shared=$(stamps "$(shared)")
  before_local=$(stamps "$(local_icons)")
  sleep 1  # a rewritten file would get a later time
  run cscript //nologo "$(winpath "$here/click.js")" || fail "the clicks failed"
  [ "$(stamps "$(shared)")" = "$before_shared" ] || fail "a click changed the shared icons"
  [ "$(stamps "$(local_icons)")" = "$before_local" ] || fail "a click changed the local icons"
  # And so does a second sync.
  sync
  expect_status 0 "on a café in line"
  grep -q '^同步结束：2/2 个分类，制作图标 0 个，删除 0 个，复制到本地 0 个，本地删除 0 个，失败 0 个' \
    <<<"$out" || fail "second summary: $(said)"
  [ "$(stamps "$(shared)")" = "$before_shared" ] || fail "the second sync changed the icons"
  ;;
named)
  cafe named
  sync 休闲游戏
  expect_status 0 "of one category"
  grep -q '^\[1/1\] 休闲游戏: 程序 3 个，制作图标 3 个' <<<"$out" || fail "category line: $(said)"
  [ "$(ls "$(shared)" | iconv -f GBK -t UTF-8)" = 休闲游戏 ] || fail "other categories made: $(said)"
  [ "$(ls "$(shared)/$(gbk 休闲游戏)" | iconv -f GBK -t UTF-8 | LC_ALL=C sort | tr '\n' ' ')" = '写字板.ico 扫雷.ico 记事本.ico ' ] ||
    fail "shared icons: $(ls "$(shared)/$(gbk 休闲游戏)")"
  [ "$(files "$(local_icons)" | wc -l)" -eq 3 ] || fail "local icons: $(files "$(local_icons)")"

  # Not bound to a folder, not a view: each named, status 1; the bound one named with them runs.
  sync 常用工具 网络游戏/RPG 没有这个分类
  expect_status 1 "of categories that are no bound views"
  for name in 常用工具 没有这个分类; do
    grep -q "分类“$name”不是绑定了程序文件夹的视图" <<<"$err" || fail "no line for $name: $(said)"
  done
  grep -q '^\[1/1\] 网络游戏/RPG: 程序 2 个，制作图标 2 个' <<<"$out" || fail "RPG line: $(said)"

  # Bound views whose names cannot name an icon folder: every other bound view is synchronised,
  # those are named, status 1. "01" binds as "1" does: the view lookup reads the number.
  view_file=$x/QelDir/HalvMenu/VantoraConfig.xml
  LC_ALL=C sed -i "s#</VantoraAttr>#<ViewInfo ViewName=\"$(gbk 坏):RPG\" ViewAssociateCheck=\"1\" ViewAssociatePath=\"X:/Games/RPG\"/><ViewInfo ViewName=\"$(gbk 坏):Apps\" ViewAssociateCheck=\"01\" ViewAssociatePath=\"X:/Games/Apps\"/></VantoraAttr>#" "$view_file"
  LC_ALL=C grep -q 'ViewName="[^"]*:Apps"' "$view_file" || fail "the view file has no end of VantoraAttr to add to"
  sync
  expect_status 1 "with bound views it cannot make icons for"
  for name in 坏:RPG 坏:Apps; do
    grep -q "视图“$name”绑定了程序文件夹，但控件不能为它制作图标" <<<"$err" || fail "no line for $name: $(said)"
  done
  grep -q '休闲游戏' <<<"$out" || fail "the other views were not synchronised: $(said)"

  # Those the only bound views: the output does not say there is none.
  LC_ALL=C sed -i 's#ViewAssociateCheck="1"#ViewAssociateCheck="0"#g' "$view_file"
  sync
  expect_status 1 "with only bound views it cannot make icons for"
  ! grep -q '没有绑定程序文件夹的视图' <<<"$out" || fail "said there is no bound view: $(said)"
  ;;
interrupted)
  # Ctrl+C goes to the program's console once the first icon is made: GenerateConsoleCtrlEvent
  # from inside the test build of the program, through the handler it installed. Wine gives the
  # program a console when it runs on a terminal: `script` lends it one; its output still goes
  # to files.
  sync_on_console() {
    status=0
    VX_SYNC_CTRL_C_AFTER=1 script -qec "$(printf '%q ' "$build/wine-run" \
      'D:\Halv\gamemenu\VantoraAdmin.exe' sync) >$(printf '%q' "$work/out") 2>$(printf '%q' "$work/err")" \
      /dev/null >/dev/null </dev/null || status=$?
    read_output
  }
  # The program as shipped reads no test variable: a scheduled sync that inherits one completes.
  cafe inherited
  sync_on_console
  expect_status 0 "by the shipped program with the test variable set"
  made=$(whole_icons "$(shared)") || fail "a partial icon: $(files "$(shared)")"
  [ "$made" -eq 5 ] || fail "$made shared icons by the shipped program: $(said)"

  cafe interrupted
  cp "$build/bin/test-build/VantoraAdmin.exe" "$d/Halv/gamemenu/"
  sync_on_console
  expect_status 3 "stopped by Ctrl+C"
  grep -q '^同步已中断：0/2 个分类，制作图标 1 个' <<<"$out" || fail "summary: $(said)"
  grep -q '已按 Ctrl+C 停止' <<<"$out" || fail "no stop line: $(said)"
  made=$(whole_icons "$(shared)") || fail "a partial icon was left: $(files "$(shared)")"
  [ "$made" -eq 1 ] || fail "$made icons made before the stop: $(files "$(shared)")"

  sync
  expect_status 0 "after the stop"
  made=$(whole_icons "$(shared)") || fail "a partial icon: $(files "$(shared)")"
  [ "$made" -eq 5 ] || fail "$made shared icons after the next sync: $(said)"
  made=$(whole_icons "$(local_icons)") || fail "a partial local icon"
  [ "$made" -eq 5 ] || fail "$made local icons after the next sync: $(said)"
  ;;
failing)
  cafe failing
  # The shared icon of 扫雷.exe cannot be written: a folder holds its name.
  mkdir -p "$(shared)/$(gbk 休闲游戏)/$(gbk 扫雷.ico)"
  # Not a module: the shell's icon for its file type.
  printf 'no program' >"$x/$(gbk 'Games/休闲游戏/说明.exe')"
  sync
  expect_status 1 "with an icon that cannot be made"
  grep -A1 '^无法制作图标的程序：' <<<"$out" | grep -qx '  X:\\Games\\休闲游戏\\扫雷.exe' ||
    fail "the failing program is not named: $(said)"
  grep -q '说明' <<<"$out" && fail "the program without an icon was named: $(said)"
  grep -q '^\[1/2\] 休闲游戏: 程序 4 个，制作图标 3 个，.*失败 1 个' <<<"$out" ||
    fail "category line: $(said)"
  [ -s "$(shared)/$(gbk 休闲游戏)/$(gbk 说明.ico)" ] || fail "no shell icon for 说明.exe"

  # A view file that is not valid XML: nothing to go by, status 1 and the file named.
  printf '<VantoraConfig><VantoraAttr>' >"$x/QelDir/HalvMenu/VantoraConfig.xml"
  sync
  expect_status 1 "with a broken view file"
  grep -q '^无法读取视图配置文件 X:\\QelDir\\HalvMenu\\VantoraConfig.xml' <<<"$err" ||
    fail "no line for the view file: $(said)"
  ;;
gone)
  cafe gone
  sync
  expect_status 0 "on a fresh café"
  before_shared=$(files "$(shared)")
  before_local=$(files "$(local_icons)")
  [ "$(echo "$before_shared" | wc -l)" -eq 5 ] || fail "the first sync made: $before_shared"

  mv "$x/Games/RPG" "$x/Games/RPG.away"
  sync
  expect_status 1 "with a program folder gone"
  grep -q '^\[2/2\] 网络游戏/RPG: 程序文件夹 X:\\Games\\RPG 不存在，未删除该分类的图标' <<<"$out" ||
    fail "the category is not named: $(said)"
  grep -q '^同步结束：1/2 个分类，制作图标 0 个，删除 0 个，复制到本地 0 个，本地删除 0 个' <<<"$out" ||
    fail "summary: $(said)"
  [ "$(files "$(shared)")" = "$before_shared" ] ||
    fail "shared icons changed:"$'\n'"$(diff <(echo "$before_shared") <(files "$(shared)"))"
  [ "$(files "$(local_icons)")" = "$before_local" ] ||
    fail "local icons changed:"$'\n'"$(diff <(echo "$before_local") <(files "$(local_icons)"))"

  mv "$x/Games/RPG.away" "$x/Games/RPG"
  sync
  expect_status 0 "with the folder back"
  grep -q '^同步结束：2/2 个分类，制作图标 0 个，删除 0 个，复制到本地 0 个，本地删除 0 个，失败 0 个' \
    <<<"$out" || fail "summary with the folder back: $(said)"
  [ "$(files "$(shared)")" = "$before_shared" ] || fail "shared icons changed with the folder back"

  # A shared icon folder that is there and cannot be listed (here a file in its place): the
  # category is named, status 1, and nothing else is touched.
  rpg_icons="$(shared)/$(gbk 网络游戏)/RPG"
  mv "$rpg_icons" "$work/rpg-icons"
  echo "not a folder" >"$rpg_icons"
  before_local=$(files "$(local_icons)")
  sync
  expect_status 1 "with a shared icon folder that cannot be listed"
  grep -q '^\[2/2\] 网络游戏/RPG: 图标文件夹 X:\\QelDir\\HalvMenu\\Icon\\网络游戏\\RPG 无法读取（错误 [0-9]*）' \
    <<<"$out" || fail "the icon folder is not named: $(said)"
  grep -q '^同步结束：1/2 个分类' <<<"$out" || fail "summary with an unlistable icon folder: $(said)"
  [ "$(files "$(local_icons)")" = "$before_local" ] || fail "local icons changed"
  rm "$rpg_icons"
  mv "$work/rpg-icons" "$rpg_icons"
  sync
  expect_status 0 "with the icon folder back"
  ;;
log)
  # --log FILE: each run appends its lines behind the local time, between its start and its end
  # with the exit status; the first run has a failing program (as in the failing group).
  cafe log
  mkdir -p "$(shared)/$(gbk 休闲游戏)/$(gbk 扫雷.ico)"
  sync --log 'D:\Halv\sync.log'
  expect_status 1 "with a log and an icon that cannot be made"
  first_out=$out
  # The control's message for the icon it cannot write goes to standard error, and to the log.
  grep -q '扫雷.ico' <<<"$err" || fail "no message for the icon that cannot be written: $(said)"
  printf '%s\n' "$err" | sed '/^ *$/d' >"$work/err-lines"
  sync --log 'D:\Halv\sync.log' 网络游戏/RPG
  expect_status 0 "of 网络游戏/RPG with a log"
  second_out=$out
  printf '%s\n' "$err" | sed '/^ *$/d' >>"$work/err-lines"
  logged_lines=$(iconv -f GBK -t UTF-8 "$d/Halv/sync.log" | tr -d '\r')
  stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} '
  ! grep -Evq "^$stamp" <<<"$logged_lines" || fail "a line of the log has no time stamp:"$'\n'"$logged_lines"
  bare=$(sed -E "s/^$stamp//" <<<"$logged_lines")
  grep -qxF -f "$work/err-lines" <<<"$bare" || fail "the log lacks the messages:"$'\n'"$bare"
  bare=$(grep -vxF -f "$work/err-lines" <<<"$bare")
  # Each run's lines are what it wrote to the console (the empty ones left out), framed.
  want=$(printf '开始: VantoraAdmin sync\n%s\n结束: 退出码 1 (有问题)\n开始: VantoraAdmin sync 网络游戏/RPG\n%s\n结束: 退出码 0 (正常)' \
           "$(sed '/^ *$/d' <<<"$first_out")" "$(sed '/^ *$/d' <<<"$second_out")")
  [ "$bare" = "$want" ] || fail "the log holds:"$'\n'"$bare"$'\n'"expected:"$'\n'"$want"
  grep -q '^\[1/2\] 休闲游戏: 程序 3 个，制作图标 2 个，.*失败 1 个' <<<"$bare" &&
    grep -qx '  X:\\Games\\休闲游戏\\扫雷.exe' <<<"$bare" ||
    fail "the log does not give the category's outcome and the failing program:"$'\n'"$bare"
  # A log on a disk that is full: the run that went well is reported incomplete, status 1.
  sync --log 'Z:\dev\full' 网络游戏/RPG
  expect_status 1 "of 网络游戏/RPG with its log on a full disk"
  grep -q '无法写完日志文件 Z:\\dev\\full' <<<"$err" || fail "the incomplete log is not named: $(said)"
  # A log that cannot be opened: refused before anything is done.
  before=$(files "$(shared)")
  sync --log 'D:\Halv\no-such-folder\sync.log'
  expect_status 2 "with a log in a missing folder"
  grep -q 'no-such-folder' <<<"$err" || fail "the refused log is not named: $(said)"
  [ "$(files "$(shared)")" = "$before" ] || fail "sync ran although its log could not be opened"
  ;;
*)
  fail "no group $group"
  ;;
esac
echo "ok: $group"
