#!/usr/bin/env bash
# The README's page snippet against the control installed as the README says: copied into the
# install root's gamemenu\ folder and registered with regsvr32. The host creates it from the
# snippet's classid and scripts it only where it answers that it is safe: a local menu page and
# a page of the café server, never a page of elsewhere.
#   page.sh <build tree> <source tree> <work folder>
set -euo pipefail
build=$1
source_tree=$2
here=$3
source "$source_tree/tests/e2e/e2e_common.sh"
private_network "$0" "$@"  # the client role sends its statistics query to the server's address
fresh_prefix page
here=$(work_folder "$here")

readme="$source_tree/README.md"
classid=$(grep -o 'classid="clsid:[^"]*"' "$readme" | head -1 | cut -d'"' -f2)
[ -n "$classid" ] || fail "the README's snippet has no classid"
for call in 'ocx.KVIO_ISServerOrClient("客户端")' 'ocx.KVIO_GetHttpString(2)'; do
  grep -qF "$call" "$readme" || fail "the README's snippet no longer calls $call"
done
grep -qF 'regsvr32 VantoraOcx.ocx' "$readme" || fail "the README no longer registers with regsvr32 VantoraOcx.ocx"

cafe="$here/page-cafe"
rm -rf "$cafe"
mkdir -p "$cafe/root/gamemenu"
cp "$build/bin/VantoraOcx.ocx" "$cafe/root/gamemenu/"
printf '<?xml version="1.0" encoding="GBK"?>\r\n<DispatherXML><IsActiveArea>0</IsActiveArea></DispatherXML>' \
  >"$cafe/root/gamemenu/DispatherConfig.xml"
printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><OPTIONSET><MENURUNMODE>0</MENURUNMODE></OPTIONSET></VantoraConfig>' \
  >"$cafe/root/gamemenu/VantoraConfig.xml"
server=10.11.12.13  # the café server's address as the disk software records it
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\' /f >/dev/null
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v ServerIp /t REG_SZ /d "$server" /f >/dev/null
map_drive D "$cafe/root"
# As the README says: in the folder, regsvr32 VantoraOcx.ocx.
(cd "$cafe/root/gamemenu" && run regsvr32 /s VantoraOcx.ocx) || fail "regsvr32 answered $?"
start_manager client 0 "$here/page-manager.log"

status=0
caption="<marquee scrollamount='2'>星海网吧Halv游戏菜单</marquee>"
scripted="control created
client site first: yes
safe for scripting: yes
safe for initialising: yes
initialised: yes
KVIO_ISServerOrClient = \"D:\\gamemenu\\VantoraConfig.xml\"
KVIO_GetHttpString(2) = \"$caption\""
refused="control created
client site first: yes
safe for scripting: no
safe for initialising: no
not scripted"
# page <URL> <what the host must report> [document]: the URL through the container moniker, or
# through the document's URL property.
page() {
  local report="$here/page-report.txt" seen
  rm -f "$report"
  run "$(winpath "$build/bin/pagehost.exe")" "$classid" "$1" "$(winpath "$report")" ${3:+"$3"} ||
    { echo "pagehost on $1 answered $?"; status=1; return; }
  seen=$(tr -d '\r' <"$report")
  [ "$seen" = "$2" ] || { printf 'on %s the host reported:\n%s\nexpected:\n%s\n' "$1" "$seen" "$2"; status=1; }
}
page 'file:///D:/gamemenu/index.htm' "$scripted"
page "http://$server/HalvMenu/index.htm" "$scripted"
page 'http://www.example.com/index.htm' "$refused"
page "http://$server@www.example.com/" "$refused"
page "http://$server/HalvMenu/index.htm" "$scripted" document
page 'https://www.example.com/' "$refused" document
stop_managers
# The three menu pages announced themselves; the others never reached the manager.
expect_requests "client manager" "$here/page-manager.log" "$(
  request_line 1 '' '客户端'
  request_line 1 '' '客户端'
  request_line 1 '' '客户端'
)" || status=1
[ $status -eq 0 ] && echo "the README's snippet: scripted on the menu's pages, refused elsewhere"
exit $status
