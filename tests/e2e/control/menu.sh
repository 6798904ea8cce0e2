#!/usr/bin/env bash
# The menu's clicks and the configuration package through IDispatch (Wine's cscript): the
# left-view and list-item methods against both manager tools, and the package written on the
# network drive that the registry of the prefix names, read back by the harness's own reader.
#   menu.sh <build tree> <folder of the GBK page scripts>
set -euo pipefail
build=$1
pages=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
here=$(work_folder "$pages")
fresh_prefix menu

run regsvr32 /s "$(winpath "$build/bin/VantoraOcx.ocx")" || fail "regsvr32 answered $?"

# The network drive X: of the café's disk software, with the menu folder under QelDir.
drive="$here/menu-drive"
menu="$drive/QelDir/HalvMenu"
rm -rf "$drive"
mkdir -p "$menu"
map_drive X "$drive"
run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /t REG_SZ /d X /f >/dev/null ||
  fail "the drive letter could not be set"
win_menu='X:\QelDir\HalvMenu'

# A view file of odd length, so its last byte enters the checksum on its own, and a longer
# package left from an earlier run.
printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><VantoraAttr><ViewInfo ViewName="网络游戏" ViewAssociateCheck="1"/></VantoraAttr></VantoraConfig>' |
  iconv -f UTF-8 -t GBK >"$here/menu-config.xml"
[ $(($(stat -c %s "$here/menu-config.xml") % 2)) -eq 1 ] || printf ' ' >>"$here/menu-config.xml"
cp "$here/menu-config.xml" "$menu/VantoraConfig.xml"
head -c 5000 /dev/zero | tr '\0' 'o' >"$menu/VantoraConfig_XML.pak"
rm -f "$drive/QelDir/first.pak"

server_log="$here/menu-server.log"
client_log="$here/menu-client.log"
start_manager server 7 "$server_log"
start_manager client 0 "$client_log"

status=0
run cscript //nologo "$(winpath "$pages/menu.js")" clicks "$win_menu" ||
  { echo "menu page: $? failed checks"; status=1; }
stop_managers

expect_requests "server manager" "$server_log" "$(
  request_line 18 '删除' 'RPG\淺'
  request_line 20 '关联程序' '传奇'
)" || status=1
expect_requests "client manager" "$client_log" "$(
  request_line 2 '' '角色扮演'
  request_line 4 '关联程序' '魔兽世界'
)" || status=1

# The first package replaced the earlier one whole; the second packed the emptied file.
check_pak "$drive/QelDir/first.pak" "$here/menu-config.xml" || status=1
: >"$here/menu-empty.xml"
check_pak "$menu/VantoraConfig_XML.pak" "$here/menu-empty.xml" || status=1
names=$(ls -A "$menu" | tr '\n' ' ')
[ "$names" = "VantoraConfig.xml VantoraConfig_XML.pak " ] ||
  { echo "the menu folder holds: $names"; status=1; }

# No network drive named: false, and the package stays as it was.
cp "$menu/VantoraConfig_XML.pak" "$here/menu-before.pak"
run reg delete 'HKLM\SOFTWARE\Halvik\Qel' /v RegDrive /f >/dev/null || fail "RegDrive stayed"
run cscript //nologo "$(winpath "$pages/menu.js")" nodrive "$win_menu" ||
  { echo "menu page without the drive: $? failed checks"; status=1; }
cmp -s "$menu/VantoraConfig_XML.pak" "$here/menu-before.pak" ||
  { echo "the package changed without the drive"; status=1; }

[ $status -eq 0 ] && echo "the clicks reached the managers once each; the packages read back whole"
exit $status
