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
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
private_network "$0" "$@"  # the statistics server's port is fixed and the machine's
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
# The statistics server on the loopback: the page's client role fetches its counts, and the
# hostile list clicks' reports reach it.
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d 127.0.0.1 /f >/dev/null
key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
run reg add "$key" /ve /t REG_SZ /d "$(winpath "$build/bin/fakeshell.dll")" /f >/dev/null
run reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null

gbk() { iconv -f UTF-8 -t GBK; }
printf '<?xml version="1.0" encoding="GBK"?>\r\n<DispatherXML><IsActiveArea>0</IsActiveArea></DispatherXML>' \
  >"$root/gamemenu/DispatherConfig.xml"
printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><OPTIONSET><MENURUNMODE>2</MENURUNMODE></OPTIONSET></VantoraConfig>' \
  >"$root/gamemenu/VantoraConfig.xml"
# Views bound to the program folder: RPG, one whose name climbs out of the icon folders, and
# some named as the page's hostile names are, so that their icon folders' paths pass the
# 260-byte limit (in the middle of a character, too).
run_of() { local out; out=$(printf "%${2}s" ''); printf '%s' "${out// /$1}"; }
view() { printf '<ViewInfo ViewName="%s" ViewAssociateCheck="1" ViewAssociatePath="X:/QelDir/Games/RPG"/>' "$1"; }
{
  printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><VantoraAttr>'
  view RPG
  view '../../../逃出'  # a category that would climb out of the icon folders
  for n in 259 260 261 65536; do view "$(run_of a $n)"; done
  for n in 129 130 131; do view "$(run_of 游 $n)"; view "a$(run_of 游 $n)"; done
  printf '</VantoraAttr></VantoraConfig>'
} | gbk >"$menu/VantoraConfig.xml"
# The one program, under a name of this run's own: its icon's name is looked for everywhere
# (another run of the test may be making its own icons meanwhile).
name="hostile-$$-$RANDOM"
program="$drive/QelDir/Games/RPG/$name.exe"
cp "$(dirname "$(command -v wine)")/../lib/wine/i386-windows/notepad.exe" "$program" 2>/dev/null ||
  cp /usr/lib/wine/i386-windows/notepad.exe "$program" 2>/dev/null ||
  cp "$(find /usr/lib -path '*i386-windows/notepad.exe' | head -1)" "$program"

printf 'window\t1\tbrowser\tstmv\tHalv游戏菜单--客户端\nwindow\t2\tbrowser\tstmv\t其他页面\n' | gbk >"$logs/windows.txt"
export VX_FAKESHELL_WINDOWS=$(winpath "$logs/windows.txt")
export VX_FAKESHELL_LOG=$(winpath "$logs/fakeshell.log")
export VX_COMPANION_LOG=$(winpath "$logs/companion.log")

# What may change: the icon folders of both sides, the package beside the view file. Looked at:
# the prefix's drive C: with the user's profile, and this test's folder (on Wine's Z:, around
# the café, whose current folder and drives are in it). Left out: the tools' logs and
# C:\windows\temp (the user's temporary folder is looked at). Names are GBK bytes: grep and
# sort take them as bytes (as text, grep would drop the rest of the listing at the first name
# that is no UTF-8).
listing() {
  {
    # A folder's time changes with its entries: files are compared by size and time.
    # A file that goes while the walk passes (Wine's own) is no error of the control's.
    (cd "$VX_WINEPREFIX/drive_c" && find . -path ./windows/temp -prune \
      -o -type d -printf 'drive_c/%P\td\n' -o -printf 'drive_c/%P\t%y\t%s\t%T@\n' || true)
    (cd "$here" && find . -path ./hostile-logs -prune \
      -o -type d -printf 'here/%P\td\n' -o -printf 'here/%P\t%y\t%s\t%T@\n' || true)
  } | LC_ALL=C grep -a -v -E -e '^here/hostile-cafe/root/gamemenu/Icon(/|\s)' \
      -e '^here/hostile-cafe/drive/QelDir/HalvMenu/Icon(/|\s)' \
      -e '^here/hostile-cafe/drive/QelDir/HalvMenu/VantoraConfig_XML.pak\s' \
      -e '^here/hostile-logs\s' | LC_ALL=C sort
}
listing >"$logs/before.txt"

start_manager server 7 "$logs/server.log"
start_manager client 0 "$logs/client.log"
printf '5 RPG\n3 游\n' | gbk >"$logs/stats-table.txt"
rm -f "$logs/statsd.log"
start_statsd "$logs/statsd.log" --table "$(winpath "$logs/stats-table.txt")" ||
  fail "statsd did not take port 5321: $(cat "$logs/statsd.log.err")"
statsd=$statsd_pid

status=0
# The VBScript page first: the JScript page's normal calls at its end are the managers' last.
(cd "$cwd" && run cscript //nologo "$(winpath "$here/hostile.vbs")" "$(winpath "$logs/report-vbs.txt")") ||
  { echo "VBScript page: $? failed checks"; status=1; }
tr -d '\r' <"$logs/report-vbs.txt" 2>/dev/null | grep -a '^FAIL' | head -20 || true
tr -d '\r' <"$logs/report-vbs.txt" 2>/dev/null | grep -a -q '^end$' ||
  { echo "the VBScript page did not reach its end"; status=1; }
started=$(date +%s%N)
(cd "$cwd" && run cscript //nologo "$(winpath "$here/hostile.js")" "$(winpath "$logs/report.txt")" \
  'D:\' 'X:\QelDir\HalvMenu' "$name") || { echo "hostile page: $? failed checks"; status=1; }
echo "the page ran $(( ($(date +%s%N) - started) / 1000000 )) ms"
stop_managers
# The page's last list click is the last report the server can receive.
last=$(printf '魔兽世界' | gbk)
for _ in $(seq 50); do LC_ALL=C grep -qaF "name=\"$last\"" "$logs/statsd.log" && break; sleep 0.1; done
kill "$statsd" 2>/dev/null || true
wait "$statsd" 2>/dev/null || true

tr -d '\r' <"$logs/report.txt" >"$logs/report.lf" && mv "$logs/report.lf" "$logs/report.txt"
grep -a -q '^end$' "$logs/report.txt" 2>/dev/null || { echo "the page did not reach its end"; status=1; }
grep -a '^FAIL' "$logs/report.txt" | head -40 || true
grep -a '^slowest' "$logs/report.txt" || true

listing >"$logs/after.txt"
if ! diff "$logs/before.txt" "$logs/after.txt" >"$logs/changed.txt"; then
  echo "files changed outside the menu's icon folders and package:"
  iconv -c -f GBK -t UTF-8 "$logs/changed.txt" | head -40
  status=1
fi
# Anywhere else on the machine (Wine's Z: is all of it, every file system mounted): no icon of
# the program appeared during the run outside the two icon folders.
# Network file systems are left out: a stale one could hold the walk for ever.
strays=$(timeout 300 find / /dev/shm \( -path /proc -o -path /sys -o -path /dev -o -fstype nfs \
  -o -fstype nfs4 -o -fstype cifs -o -fstype smb3 -o -fstype fuse.sshfs \) -prune -o \
  -newer "$logs/before.txt" -name "$name.ico" -print 2>/dev/null |
  LC_ALL=C grep -a -v -x -F -e "$menu/Icon/RPG/$name.ico" -e "$root/gamemenu/Icon/RPG/$name.ico" |
  head -20 || true)
[ -z "$strays" ] ||
  { echo "the control's icons outside the menu:"; iconv -c -f GBK -t UTF-8 <<<"$strays"; status=1; }
/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/check_reports.py" "$logs/statsd.log" 魔兽世界 ||
  status=1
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
