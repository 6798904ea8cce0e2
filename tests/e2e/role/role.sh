#!/usr/bin/env bash
# The page's role selection through IDispatch (Wine's cscript), one run of role.js for each row
# of its results, in a fresh prefix whose shell-window collection is tools/fakeshell: three
# browser windows (a stranger, the server page, the client page), the manager tools, the
# recorder as the client program and the statistics server.
#   role.sh <build tree> <folder of the GBK page script> server|client|stats
#     server  the server page: client program started, no install root, diskless client
#     client  the client page: configuration path and run mode; arguments that are no role
#     stats   the client page with the statistics server on its fixed port: no manager, then the
#             counts fetched, the sort and the click reports
set -euo pipefail
build=$1
pages=$2
group=$3

source "$(dirname "${BASH_SOURCE[0]}")/../e2e_common.sh"
# The statistics server's port is fixed and the machine's.
if [ "$group" = stats ]; then
  private_network "$0" "$@"
fi
fresh_prefix "role-$group"
here=$(work_folder "$pages")

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
# A GBK file as UTF-8, or a note that it is missing.
utf8_of() { [ -f "$1" ] && iconv -f GBK -t UTF-8 "$1" || echo "<no $1>"; }

run regsvr32 /s "$(winpath "$build/bin/VantoraOcx.ocx")" || fail "regsvr32 answered $?"
key='HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\InprocServer32'
run reg add "$key" /ve /t REG_SZ /d "$(winpath "$build/bin/fakeshell.dll")" /f >/dev/null &&
  run reg add "$key" /v ThreadingModel /t REG_SZ /d Apartment /f >/dev/null ||
  fail "fakeshell could not be registered"

# reg_set <key> <value> <type> <utf-8 data>, reg_unset <key> <value>: machine values.
qel='HKLM\SOFTWARE\Halvik\Qel'
reg_set() { run reg add "$1" /v "$2" /t "$3" /d "$(gbk "$4")" /f >/dev/null || fail "$1 $2 not set"; }
reg_unset() { run reg delete "$1" /v "$2" /f >/dev/null || fail "$1 $2 stayed"; }

# The install root C:\Halv菜单 (the value has no final backslash), the same on disk.
root='C:\Halv菜单'
root_dir="$VX_WINEPREFIX/drive_c/$(gbk 'Halv菜单')"
mkdir -p "$root_dir/GameMenu"

# The page runs in a folder of its own, empty unless a row puts a dispatcher file there: the
# current folder the dispatcher file is looked for in when no menu folder was found.
cwd="$here/role-$group-cwd"
rm -rf "$cwd"
mkdir -p "$cwd"

# dispatcher <file> <active> [<default name>]: a dispatcher file naming, when <active> is 1,
# <default name> as the configuration (beside a plain "VantoraConfig.xml" that is not it).
dispatcher() {
  {
    printf '<?xml version="1.0" encoding="GBK"?>\r\n<DispatherXML><IsActiveArea>%s</IsActiveArea>' "$2"
    printf '<FileConfig><Info File_Name="VantoraConfig.xml" IsDefault="0"/>'
    [ $# -gt 2 ] && printf '<Info File_Name="%s" IsDefault="1"/>' "$3"
    printf '</FileConfig></DispatherXML>\r\n'
  } | iconv -f UTF-8 -t GBK >"$1"
}

# run_mode <file> <text>|-: a menu configuration whose OPTIONSET holds MENURUNMODE with the
# text, or (-) no MENURUNMODE at all.
run_mode() {
  local option=""
  [ "$2" != - ] && option="<MENURUNMODE>$2</MENURUNMODE>"
  printf '<?xml version="1.0" encoding="GBK"?>\r\n<VantoraConfig><OPTIONSET><MENUSTYLE>1</MENUSTYLE>%s</OPTIONSET></VantoraConfig>\r\n' \
    "$option" | iconv -f UTF-8 -t GBK >"$1"
}

# The browser windows fakeshell presents, made afresh before each page.
state="$here/role-$group-windows.txt"
changes="$here/role-$group-changes.log"
stranger='新浪首页'
server_title='Halv游戏菜单--服务端'
client_title='Halv游戏菜单--客户端'
filler=$(printf '　%.0s' $(seq 300))
windows() {
  printf 'window\t1\tbrowser\tstmv\t%s\nwindow\t2\tbrowser\tstmv\t%s\nwindow\t3\tbrowser\tstmv\t%s\n' \
    "$stranger" "$server_title" "$client_title" | iconv -f UTF-8 -t GBK >"$state"
  rm -f "$changes"
}
export VX_FAKESHELL_WINDOWS VX_FAKESHELL_LOG
VX_FAKESHELL_WINDOWS=$(winpath "$state")
VX_FAKESHELL_LOG=$(winpath "$changes")

# presented <id> <utf-8 title after the change> <on|off>: the changes of one presentation.
presented() {
  printf 'title %s %s\n' "$1" "$2"
  printf '%s %s %s\n' status_bar "$1" off tool_bar "$1" off menu_bar "$1" off visible "$1" on \
    full_screen "$1" "$3"
}

# expect_changes <what> <expected utf-8 lines>: fakeshell logged exactly these changes (each
# filler shows as "+filler" in the report).
expect_changes() {
  local actual
  actual=$(utf8_of "$changes")
  [ "$actual" = "$2" ] && return 0
  echo "$1: the windows saw:"; printf '%s\n' "$actual" | sed "s/$filler/+filler/g"
  echo "expected:"; printf '%s\n' "$2" | sed "s/$filler/+filler/g"
  return 1
}

# debug_output <stderr of a page run with WINEDEBUG=+debugstr>: the texts written to the
# debugger, one a line, as UTF-8 (Wine writes each byte outside printable ASCII as \xHH and a
# backslash doubled).
debug_output() {
  LC_ALL=C sed -n 's/^.*:OutputDebugStringA "\(.*\)"$/\1/p' "$1" |
    while IFS= read -r text; do printf '%b\n' "$text"; done | iconv -f GBK -t UTF-8
}

status=0
# page <what> <step> <utf-8 arguments...>: role.js in the page's folder, the windows fresh;
# its report (GBK) shown as UTF-8.
page() {
  local what=$1 arg args=()
  shift
  for arg in "$@"; do args+=("$(gbk "$arg")"); done
  windows
  (cd "$cwd" && run cscript //nologo "$(winpath "$pages/role.js")" "${args[@]}") |
    iconv -f GBK -t UTF-8 || { echo "$what: $? failed checks"; status=1; }
}

# wait_for <file> <bytes>: the file holds the bytes, within 10 s.
wait_for() {
  for _ in $(seq 100); do
    LC_ALL=C grep -qaF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

server_group() {
  local manager_log="$here/role-server-manager.log" record="$root_dir/GameMenu/recorder.txt"
  local program="$root\\GameMenu\\BrellinCln.exe" debug="$here/role-server-debug.txt"
  cp "$build/bin/recorder.exe" "$root_dir/GameMenu/BrellinCln.exe"
  reg_set "$qel" AppPath REG_SZ "$root"
  start_manager server 0 "$manager_log"

  # Not a diskless client (no ClientFlag, no boot device under Wine): the client program from
  # the install root's GameMenu folder, started there; the client window swept, nothing else.
  rm -f "$record"
  WINEDEBUG=+debugstr page "server, client program" server 2>"$debug"
  if wait_for "$record" 'GameMenu'; then
    [ "$(utf8_of "$record")" = "$program"$'\n'"\"$program\""$'\n'"$root\\GameMenu" ] ||
      { echo "the client program was started as:"; utf8_of "$record"; status=1; }
  else
    echo "the client program did not start"; status=1
  fi
  debug_output "$debug" | grep -qxF "The path opened:$program" ||
    { echo "the debugger output does not name the program:"; debug_output "$debug"; status=1; }
  expect_changes "server, client program" "quit 3" || status=1

  # No install root: the null string after the message, the same sweep.
  reg_unset "$qel" AppPath
  page "server, no install root" noroot
  expect_changes "server, no install root" "quit 3" || status=1
  expect_requests "server manager of a machine that is no diskless client" "$manager_log" "" ||
    status=1
  stop_managers

  # A diskless client of the Tamr set-up: the network drive root c:\TamrDir\ and the
  # configuration its menu folder's dispatcher file names.
  reg_set 'HKLM\System\CurrentControlSet\Services\halvdisk' ClientFlag REG_DWORD 0x48414C56
  reg_set 'HKLM\Software\Halvik\Tamr' AppPath REG_SZ 'C:\Tamr'
  mkdir -p "$VX_WINEPREFIX/drive_c/TamrDir/HalvMenu"
  dispatcher "$VX_WINEPREFIX/drive_c/TamrDir/HalvMenu/DispatherConfig.xml" 1 '服务端菜单.xml'
  dispatcher "$cwd/DispatherConfig.xml" 0
  # <the manager's answer>|<the configuration returned>: answered 0, what the menu folder's
  # dispatcher file names; answered 5, the role name and what the current folder's names.
  local row answer expected
  for row in '0|c:\TamrDir\HalvMenu\服务端菜单.xml' '5|服务端VantoraConfig.xml'; do
    answer=${row%%|*} expected=${row#*|}
    start_manager server "$answer" "$manager_log"
    page "diskless server, answered $answer" diskless "$expected"
    expect_changes "diskless server, answered $answer" \
      "quit 3"$'\n'"$(presented 2 "$server_title$filler" off)" || status=1
    stop_managers
    expect_requests "server manager answering $answer" "$manager_log" \
      "$(request_line 17 '' '服务端')" || status=1
  done

  # The client page of the same machine: the install root is the Tamr set-up's.
  mkdir -p "$VX_WINEPREFIX/drive_c/Tamr/gamemenu"
  dispatcher "$VX_WINEPREFIX/drive_c/Tamr/gamemenu/DispatherConfig.xml" 1 'Tamr菜单.xml'
  start_manager client 0 "$here/role-server-client-manager.log"
  page "client page of the diskless client" client 'C:\Tamr\gamemenu\Tamr菜单.xml'
  stop_managers
  expect_changes "client page of the diskless client" "quit 2"$'\n'"$(presented 3 "$client_title$filler" off)" ||
    status=1
}

client_group() {
  local manager_log="$here/role-client-manager.log" config case text full cases=0
  config="$root_dir/gamemenu/$(gbk '网吧菜单.xml')"
  mkdir -p "$root_dir/gamemenu"
  dispatcher "$root_dir/gamemenu/DispatherConfig.xml" 1 '网吧菜单.xml'
  reg_set "$qel" AppPath REG_SZ "$root"
  start_manager client 0 "$manager_log"

  # The configuration the dispatcher file names under the install root; full screen only when
  # its run mode reads as 2.
  for case in 2:on +2:on 2x:on 1:off 20:off :off -:off; do
    text=${case%:*} full=${case#*:}
    run_mode "$config" "$text"
    page "client, run mode [$text]" client "$root\\gamemenu\\网吧菜单.xml"
    expect_changes "client, run mode [$text]" "quit 2"$'\n'"$(presented 3 "$client_title$filler" "$full")" ||
      status=1
    cases=$((cases + 1))
  done

  # Answered 0 without an install root: the role name and what the (empty) current folder
  # names, not full screen.
  reg_unset "$qel" AppPath
  page "client, no install root" client '客户端'
  expect_changes "client, no install root" "quit 2"$'\n'"$(presented 3 "$client_title$filler" off)" ||
    status=1
  stop_managers
  expect_requests "client manager" "$manager_log" \
    "$(for _ in $(seq $((cases + 1))); do request_line 1 '' '客户端'; done)" || status=1

  # Arguments that are no role: returned, nothing swept, nothing sent, the first browser window
  # presented while no role was selected; then a selection the manager refuses (7), after which
  # a foreign argument presents the client window again.
  start_manager client 7 "$manager_log"
  page "arguments that are no role" other
  stop_managers
  expect_changes "arguments that are no role" "$(
    presented 1 "$stranger$filler" off
    presented 1 "$stranger$filler$filler" off
    presented 1 "$stranger$filler$filler$filler" off
    echo "quit 2"
    presented 3 "$client_title$filler" off
    presented 3 "$client_title$filler$filler" off
  )" || status=1
  expect_requests "client manager refusing" "$manager_log" "$(request_line 1 '' '客户端')" ||
    status=1
}

# statsd_lines <log> <kind>: the statsd log lines of that kind as UTF-8, without their
# serials and ports.
statsd_lines() {
  grep -a "^$2 " "$1" | iconv -f GBK -t UTF-8 | sed -E 's/ serial=[^ ]+//; s/(from=[0-9.]+):[0-9]+/\1/'
}

stats_group() {
  local manager_log="$here/role-stats-manager.log" stats_log="$here/role-stats-statsd.log"
  local table="$here/role-stats-table.txt"
  mkdir -p "$root_dir/gamemenu"
  dispatcher "$root_dir/gamemenu/DispatherConfig.xml" 0
  run_mode "$root_dir/gamemenu/VantoraConfig.xml" 2
  reg_set "$qel" AppPath REG_SZ "$root"
  reg_set "$qel" ServerIp REG_SZ 127.0.0.1

  # The server's table, 淺城 with a trail byte equal to a backslash.
  printf '30 魔兽世界\n12 传奇\n7 淺城\n3 Alpha\n' | iconv -f UTF-8 -t GBK >"$table"
  rm -f "$stats_log"
  start_statsd "$stats_log" --table "$(winpath "$table")" ||
    fail "statsd did not take port 5321: $(cat "$stats_log.err")"
  local statsd=$statsd_pid

  # No client manager: the role name, no statistics client, the window presented all the same.
  page "client without its manager" nomanager
  expect_changes "client without its manager" "quit 2"$'\n'"$(presented 3 "$client_title$filler" off)" ||
    status=1
  [ -z "$(statsd_lines "$stats_log" query)$(statsd_lines "$stats_log" click)" ] ||
    { echo "statsd heard from the client without its manager:"; cat "$stats_log"; status=1; }

  # The manager answers 0: the default configuration (run mode 2, full screen), the counts
  # fetched once, the sort by them, a list click reaching the manager and the server, a second
  # one at once reaching neither, a later one both.
  start_manager client 0 "$manager_log"
  page "client with the statistics server" stats "$root\\gamemenu\\VantoraConfig.xml" \
    'Alpha*传奇*淺城*零点*魔兽世界*' '魔兽世界*传奇*淺城*Alpha*零点*' '传奇' '魔兽世界' '淺城'
  stop_managers
  expect_changes "client with the statistics server" "quit 2"$'\n'"$(presented 3 "$client_title$filler" on)" ||
    status=1
  expect_requests "client manager" "$manager_log" "$(
    request_line 1 '' '客户端'
    request_line 4 '关联程序' '传奇'
    request_line 4 '其它工具' '淺城'
  )" || status=1
  # The last click's report marks the end of what the server can still receive.
  wait_for "$stats_log" "name=\"$(gbk '淺城')\"" || true
  local seen
  seen=$(statsd_lines "$stats_log" query; statsd_lines "$stats_log" click)
  [ "$seen" = $'query from=127.0.0.1\nclick value=1 name="传奇" name_bytes=4\nclick value=1 name="淺城" name_bytes=4' ] ||
    { echo "statsd saw:"; printf '%s\n' "$seen"; status=1; }
  kill $statsd 2>/dev/null || true
  wait $statsd 2>/dev/null || true
}

case $group in
  server) server_group ;;
  client) client_group ;;
  stats) stats_group ;;
  *) fail "no group $group" ;;
esac
[ $status -eq 0 ] && echo "role selection ($group): every row as expected"
exit $status
