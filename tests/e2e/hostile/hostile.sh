#!/usr/bin/env bash
# A hostile page against a set-up café: the control installed in the menu's gamemenu folder of
# the install root D:, the network drive X: with the view file and a category bound to a
# program folder, both managers answering, the browser windows of tools/fakeshell. The pages
# (hostile.vbs, then hostile.js) call every method with bad arguments; this script then checks
# that no file changed outside the folders the control may write, and what the managers saw
# last.
#   hostile.sh <build tree> <folder of the GBK page scripts>
set -euo pipefail
build=$1
here=$2
source "$(dirname "${BASH_SOURCE[0]}")/../control/e2e_common.sh"
fresh_prefix hostile

cafe="$here/hostile-cafe"
logs="$here/hostile-logs"
rm -rf "$cafe" "$logs"
root="$cafe/root"        # install root, D:
drive="$cafe/drive"      # network drive, X:
cwd="$cafe/cwd"          # the page's current folder
menu="$drive/QelDir/HalvMenu"
mkdir -p "$root/gamemenu" "$menu" "$drive/QelDir/Games/RPG" "$cwd" "$logs"

# The control where a café installs it, so that its own folder is the menu's local folder.
cp "$build/bin/VantoraOcx.ocx" "$build/bin/VantoraS.dll" "$build/bin/VantoraC.dll" "$root/gamemenu/"
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\' /f >/dev/null  # makes the prefix
map_drive D "$root"
map_drive X "$drive"
run regsvr32 /s 'D:\gamemenu\VantoraOcx.ocx' || fail "regsvr32 answered $?"
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null
# No statistics server: the worker's query times out on its own thread, click reports go
# nowhere.
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
run reg add "$key" /ve /t REG_SZ /d "$(winpath "$build/bin/fakeshell.dll")" /f >/dev/null
run reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null

gbk() { iconv -f UTF-8 -t GBK; }
printf '<?xml version="1.0" encoding="GBK"?>\r\n<DispatherXML><IsActiveArea>0</IsActiveArea></DispatherXML>' \
  >"$root/gamemenu/DispatherConfig.xml"
printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET></VantoraConfig>' \
  >"$root/gamemenu/VantoraConfig.xml"
# Views bound to the program folder: RPG, and some named as the page's hostile names are, so
# that their icon folders' paths pass the 260-byte limit (in the middle of a character, too).
run_of() { local out; out=$(printf "%${2}s" ''); printf '%s' "${out// /$1}"; }
view() { printf '<ViewInfo ViewName="%s" ViewAssociateCheck="1" ViewAssociatePath="X:/QelDir/Games/RPG"/>' "$1"; }
{
  printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><VantoraAttr>'
  view RPG
  for n in 259 260 261 65536; do view "$(run_of a $n)"; done
  for n in 129 130 131; do view "$(run_of 游 $n)"; view "a$(run_of 游 $n)"; done
  printf '</VantoraAttr></VantoraConfig>'
} | gbk >"$menu/VantoraConfig.xml"
cp "$(dirname "$(command -v wine)")/../lib/wine/i386-windows/notepad.exe" "$drive/QelDir/Games/RPG/" 2>/dev/null ||
  cp /usr/lib/wine/i386-windows/notepad.exe "$drive/QelDir/Games/RPG/" 2>/dev/null ||
  cp "$(find /usr/lib -path '*i386-windows/notepad.exe' | head -1)" "$drive/QelDir/Games/RPG/"

printf 'window\t1\tbrowser\tstmv\tHalv游戏菜单--客户端\nwindow\t2\tbrowser\tstmv\t其他页面\n' | gbk >"$logs/windows.txt"
export VX_FAKESHELL_WINDOWS=$(winpath "$logs/windows.txt")
export VX_FAKESHELL_LOG=$(winpath "$logs/fakeshell.log")
export VX_COMPANION_LOG=$(winpath "$logs/companion.log")

# What may change: the icon folders of both sides, the package beside the view file. Logs of
# the tools and Wine's own state (registry files, its temporary and user folders) are left out.
listing() {
  {
    # A folder's time changes with its entries: files are compared by size and time.
    (cd "$VX_WINEPREFIX/drive_c" && find . -path ./users -prune -o -path ./windows/temp -prune \
      -o -type d -printf 'drive_c/%P\td\n' -o -printf 'drive_c/%P\t%y\t%s\t%T@\n')
    (cd "$cafe" && find . -type d -printf 'cafe/%P\td\n' -o -printf 'cafe/%P\t%y\t%s\t%T@\n')
  } | grep -v -e '^cafe/root/gamemenu/Icon' -e '^cafe/drive/QelDir/HalvMenu/Icon' \
      -e '^cafe/drive/QelDir/HalvMenu/VantoraConfig_XML.pak' | sort
}
listing >"$logs/before.txt"

start_manager server 7 "$logs/server.log"
start_manager client 0 "$logs/client.log"

status=0
# The VBScript page first: the JScript page's normal calls at its end are the managers' last.
(cd "$cwd" && run cscript //nologo "$(winpath "$here/hostile.vbs")" "$(winpath "$logs/report-vbs.txt")") ||
  { echo "VBScript page: $? failed checks"; status=1; }
tr -d '\r' <"$logs/report-vbs.txt" 2>/dev/null | grep '^FAIL' | head -20 || true
tr -d '\r' <"$logs/report-vbs.txt" 2>/dev/null | grep -q '^end$' ||
  { echo "the VBScript page did not reach its end"; status=1; }
started=$(date +%s%N)
(cd "$cwd" && run cscript //nologo "$(winpath "$here/hostile.js")" "$(winpath "$logs/report.txt")" \
  'D:\' 'X:\QelDir\HalvMenu') || { echo "hostile page: $? failed checks"; status=1; }
echo "the page ran $(( ($(date +%s%N) - started) / 1000000 )) ms"
stop_managers

tr -d '\r' <"$logs/report.txt" >"$logs/report.lf" && mv "$logs/report.lf" "$logs/report.txt"
grep -q '^end$' "$logs/report.txt" 2>/dev/null || { echo "the page did not reach its end"; status=1; }
grep '^FAIL' "$logs/report.txt" | head -40 || true
grep '^slowest' "$logs/report.txt" || true

listing >"$logs/after.txt"
if ! diff "$logs/before.txt" "$logs/after.txt" >"$logs/changed.txt"; then
  echo "files changed outside the menu's icon folders and package:"; head -40 "$logs/changed.txt"
  status=1
fi
# The long views' icon folders do not fit a path: only RPG has icon folders, and no folder is
# cut short to a name of its own (as Wine cuts a path past the limit).
for icons in "$menu/Icon" "$root/gamemenu/Icon"; do
  [ "$(ls -A "$icons" 2>&1 | tr '\n' ' ')" = "RPG " ] ||
    { echo "$icons holds: $(ls -A "$icons" 2>&1 | cut -c1-40 | tr '\n' ' ')"; status=1; }
done
[ -f "$menu/VantoraConfig_XML.pak" ] && check_pak "$menu/VantoraConfig_XML.pak" "$menu/VantoraConfig.xml" ||
  { echo "no sound package"; status=1; }

# The managers saw the page's last requests, in order, after everything before them.
tail_requests() { requests "$1" | tail -n "$2"; }
[ "$(tail_requests "$logs/server.log" 4)" = "$(
  request_line 19 '' 'RPG'
  request_line 18 '删除' '最后'
  request_line 20 '关联程序' '传奇'
  request_line 21 '警告' '最后的警告'
)" ] || { echo "the server manager's last requests:"; tail_requests "$logs/server.log" 4; status=1; }
[ "$(tail_requests "$logs/client.log" 5)" = "$(
  request_line 1 '' '客户端'
  request_line 3 '' 'RPG'
  request_line 3 '' 'RPG'
  request_line 2 '' '角色扮演'
  request_line 4 '关联程序' '魔兽世界'
)" ] || { echo "the client manager's last requests:"; tail_requests "$logs/client.log" 5; status=1; }

[ $status -eq 0 ] && echo "every hostile call answered in time; nothing written outside the menu; the page works after"
exit $status
