#!/usr/bin/env bash
# The Windows Installer package of the Release files (dist/VantoraOcx-<version>.msi) under Wine's
# msiexec, silently (/qn) and with its log (/l*v), in a fresh prefix as a café machine:
#   - with no boot product's AppPath and no INSTALLROOT it refuses, says why, and changes nothing;
#   - a control whose registration fails fails the install, which leaves nothing behind;
#   - an older version installs under the AppPath's root, the 32-bit view's on 32-bit Windows,
#     the 64-bit view's in a 64-bit prefix (the control's second view); this version replaces
#     it in place (major upgrade) while a page holds the old control open: a restart is asked
#     for, the old control keeps working until then, the restart puts the new one in place;
#   - the installed control is registered (in the 32-bit view only on 64-bit Windows) and a page
#     scripts it by its ProgID; the installed program starts;
#   - the same version (another build of it) and an older one are refused and change nothing;
#   - a newer version upgrades it into the folder INSTALLROOT names;
#   - removal unregisters the control and removes its two files, keeps every file of the café's,
#     and leaves nothing of the product in the registry;
#   - in the Tamr set-up (the disk driver's ClientFlag) the Tamr product's AppPath is the root.
# The older and newer versions are built by scripts/release.sh with VX_VERSION in a tree of
# their own (<release tree>/msi-versions). VX_WINEARCH=win64 runs it in a 64-bit prefix.
#   msi_check.sh <release build tree>
set -euo pipefail
build=$(cd "$1" && pwd)  # absolute: Wine takes no relative prefix (the README runs it so)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
source "$root/tests/e2e/e2e_common.sh"
work=$(work_folder "$build/e2e-msi")
rm -rf "$work"
mkdir -p "$work"

version=$(cat "$build/version.txt")
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
if [ "$patch" -gt 0 ]; then older=$major.$minor.$((patch - 1))
elif [ "$minor" -gt 0 ]; then older=$major.$((minor - 1)).0
elif [ "$major" -gt 0 ]; then older=$((major - 1)).0.0
else fail "no version is older than $version"
fi
package=$build/dist/VantoraOcx-$version.msi
[ -f "$package" ] || fail "no package $package"
cp "$package" "$work/"
# Another build of this version: the same version, another product code.
"$root/packaging/build_msi.sh" "$version" "$build/dist" "$work/rebuild" "$work/again-$version.msi"
# This version with a control whose DllRegisterServer fails.
mkdir -p "$work/unregistrable"
i686-w64-mingw32-gcc-posix -shared -o "$work/unregistrable/VantoraOcx.ocx" "$here/failing_registration.c"
cp "$build/dist/VantoraAdmin.exe" "$work/unregistrable/"
"$root/packaging/build_msi.sh" "$version" "$work/unregistrable" "$work/unregistrable/msi" \
  "$work/unregistrable-$version.msi"
for v in "$older" "$newer"; do
  VX_BUILD_ROOT=$build/msi-versions VX_VERSION=$v "$root/scripts/release.sh" >"$work/release-$v.log" 2>&1 ||
    { cat "$work/release-$v.log"; fail "scripts/release.sh with VX_VERSION=$v failed"; }
  cp "$build/msi-versions/release/dist/VantoraOcx-$v.msi" "$work/"
done

fresh_prefix "msi-$version"
clsid='{2E358AD9-7CC1-4E3D-B6D1-27530125FD28}'
run cmd /c ver >/dev/null  # makes the prefix
# The café's drives: D: with the menu's install root, E: another folder for INSTALLROOT.
mkdir -p "$work/d/Halv/gamemenu/Icon/RPG" "$work/e/Menu/gamemenu"
map_drive D "$work/d"
map_drive E "$work/e"
# What the café keeps in the install root's gamemenu\: companions, configuration files, the
# local icons and the package.
cafe_files=(VantoraS.dll VantoraC.dll VantoraConfig.xml DispatherConfig.xml
            VantoraConfig_XML.pak Icon/RPG/game.ico)
for f in "${cafe_files[@]}"; do
  printf 'the café'"'"'s %s\n' "$f" >"$work/d/Halv/gamemenu/$f"
done
printf 'the café'"'"'s menu\n' >"$work/e/Menu/gamemenu/VantoraConfig.xml"

# The installer's exit statuses as a Linux process gets them (the low 8 bits): 1603 a fatal error
# (here: a launch condition not met), 3010 done but a restart is needed.
fatal=$((1603 % 256))
# Windows ends a run whose custom action failed with 1603 too, Wine 8 with 1627 (function failed).
action_failed=$((1627 % 256))
restart=$((3010 % 256))  # done; a file in use is put in place at the next restart
msiexec_log=0
# msi <msiexec arguments...>: msiexec silently with a verbose log; the log's path in $log, the
# installer's exit status in $rc. Waits for the installer's processes to end (for every process
# of the prefix, unless a page is holding the control: msi_wait=).
msi_wait=1
msi() {
  msiexec_log=$((msiexec_log + 1))
  log=$work/msiexec-$msiexec_log.log
  rc=0
  run msiexec "$@" /qn /l*v "$(winpath "$log")" >>"$work/msiexec.out" 2>&1 || rc=$?
  if [ -n "$msi_wait" ]; then WINEPREFIX=$VX_WINEPREFIX wineserver -w; fi
  [ -f "$log" ] || fail "msiexec $* wrote no log"
}
# refused_by <text>: the last run stopped at the launch conditions, before costing anything, and
# the package's condition that says why holds <text>. (Windows writes the condition's message to
# the log; Wine 8's log only shows the action that stopped the run.)
refused_by() {
  [ "$rc" -eq "$fatal" ] || fail "msiexec answered $rc where it should refuse (log $log)"
  grep -aq 'LaunchConditions' "$log" && ! grep -aq 'CostInitialize\|InstallFiles' "$log" ||
    fail "the refused run went past the launch conditions: $log"
  msiinfo export "$1" LaunchCondition | grep -q "$2" || fail "$1 has no condition saying '$2'"
}

# The view a 32-bit browser sees, and on 64-bit Windows the other one.
class_server() {
  run reg query "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" 2>/dev/null | tr -d '\r' |
    awk '/REG_SZ/ && !/ThreadingModel/ { sub(/^.*REG_SZ +/, ""); print }'
}
products() {
  run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | awk '/DisplayName .*VantoraOcx$/ { n = 1; next }
                      n && /DisplayVersion/ { print $NF; n = 0 }'
}
# state: what a refused run must leave as it found it: the files of both roots with their sums,
# the class's server, the products installed.
state() {
  (cd "$work" && find d e -type f | sort | xargs md5sum)
  echo "server: $(class_server)"
  echo "products: $(products | tr '\n' ' ')"
}
installed_version() {  # <file>: the version of its version resource
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit("no version resource")
ms, ls = struct.unpack_from("<II", data, at + 8)
print("%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF))
EOF
}
expect_installed() {  # <version> <root folder under $work>
  local v=$1 at=$work/$2/gamemenu f
  for f in VantoraOcx.ocx VantoraAdmin.exe; do
    [ -f "$at/$f" ] || fail "$v: no $f in $2/gamemenu"
    [ "$(installed_version "$at/$f")" = "$v.0" ] ||
      fail "$v: $2/gamemenu/$f is version $(installed_version "$at/$f")"
  done
  local want server
  want=$(printf '%s:\\%s\\gamemenu\\VantoraOcx.ocx' "${2:0:1}" "$(cut -d/ -f2- <<<"$2" | tr / '\\')" |
         tr a-z A-Z)
  server=$(class_server | tr a-z A-Z)
  [ "$server" = "$want" ] || fail "$v: the class is served by '$server', not $want"
  [ "$(products)" = "$v" ] || fail "$v: the products installed are: $(products)"
}

# 1. Nowhere to go: no AppPath of either product, no INSTALLROOT.
before=$(state)
msi /i "$(winpath "$work/VantoraOcx-$version.msi")"
refused_by "$work/VantoraOcx-$version.msi" "install root was not found"
[ "$(state)" = "$before" ] || fail "a refused install changed something"

# The Qel product's AppPath: the 32-bit view's on 32-bit Windows, in a 64-bit prefix the 64-bit
# view's alone (a 64-bit disk software's), which the control reads where the 32-bit one is missing.
if [ "$prefix_kind" = win64 ]; then
  run 'C:\windows\system32\reg.exe' add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f /reg:64 >/dev/null
  ! run reg query 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath >/dev/null 2>&1 ||
    fail "the AppPath was written to the 32-bit view"
else
  run reg add 'HKLM\SOFTWARE\Halvik\Qel' /v AppPath /t REG_SZ /d 'D:\Halv' /f >/dev/null
fi

# A control that cannot be registered: the install fails and is rolled back, nothing of it is
# left (no file, no product, no recorded root); the café's files stay.
before=$(state)
msi /i "$(winpath "$work/unregistrable-$version.msi")"
[ "$rc" -eq "$fatal" ] || [ "$rc" -eq "$action_failed" ] ||
  fail "installing a control whose registration fails answered $rc (log $log)"
[ "$(state)" = "$before" ] || fail "a failed registration left the install half done:"$'\n'"$(state)"
! run reg query 'HKLM\SOFTWARE\Halvik\VantoraOcx' >/dev/null 2>&1 ||
  fail "a failed install recorded its root"

# 2. An older version goes to the AppPath's root.
msi /i "$(winpath "$work/VantoraOcx-$older.msi")"
[ "$rc" -eq 0 ] || fail "installing $older answered $rc (log $log)"
expect_installed "$older" d/Halv

# 3. This version replaces it in place (a major upgrade), while a page holds the old control
# open: the installer asks for a restart (3010), the old control keeps working and registered
# until then, and the restart puts the new one in place.
held=$work/held released=$work/released
(run cscript //nologo "$(winpath "$here/hold.js")" "$(winpath "$held")" "$(winpath "$released")" \
   >"$work/hold.out" 2>&1) &
holder=$!
for _ in $(seq 300); do [ -f "$held" ] && break; sleep 0.1; done
[ -f "$held" ] || fail "the page holding the control did not start: $(cat "$work/hold.out")"
msi_wait= msi /i "$(winpath "$work/VantoraOcx-$version.msi")"
[ "$rc" -eq "$restart" ] || fail "the upgrade to $version under a held control answered $rc (log $log)"
[ "$(installed_version "$work/d/Halv/gamemenu/VantoraOcx.ocx")" = "$older.0" ] ||
  fail "the held control was replaced under the page"
[ "$(class_server | tr a-z A-Z)" = 'D:\HALV\GAMEMENU\VANTORAOCX.OCX' ] ||
  fail "the held control is no longer registered: $(class_server)"
[ "$(products)" = "$version" ] || fail "after the upgrade the products installed are: $(products)"
touch "$released"
wait "$holder" || fail "the page holding the control failed: $(cat "$work/hold.out")"
WINEPREFIX=$VX_WINEPREFIX wineserver -w
run wineboot -r >/dev/null 2>&1  # the restart
WINEPREFIX=$VX_WINEPREFIX wineserver -w
expect_installed "$version" d/Halv
[ -z "$(find "$work/d/Halv/gamemenu" -maxdepth 1 -iname '*.tmp')" ] || fail "the restart left a staged file"
if [ "$prefix_kind" = win64 ]; then
  ! run 'C:\windows\system32\reg.exe' query "HKLM\\Software\\Classes\\CLSID\\$clsid" /reg:64 >/dev/null 2>&1 ||
    fail "the control is registered in the 64-bit view"
fi

# A page scripts the installed control by its ProgID; the installed program starts.
iconv -f UTF-8 -t GBK "$root/tests/e2e/release/page.js" -o "$work/page.js"
run cscript //nologo "$(winpath "$work/page.js")" >"$work/page.out" 2>&1 ||
  { cat "$work/page.out"; fail "the page: $? failed checks against the installed control"; }
help=$(run 'D:\Halv\gamemenu\VantoraAdmin.exe' --help | iconv -f GBK -t UTF-8) ||
  fail "the installed VantoraAdmin.exe --help answered $?"
grep -q 'VantoraAdmin check' <<<"$help" || fail "the installed VantoraAdmin.exe --help printed: $help"

# 4. The same version again (another build, another product code) and an older one: refused.
for refused in "again-$version" "VantoraOcx-$older"; do
  before=$(state)
  msi /i "$(winpath "$work/$refused.msi")"
  refused_by "$work/$refused.msi" "or a newer one is installed already"
  [ "$(state)" = "$before" ] || fail "the refused $refused.msi changed something"
done

# cafe_kept <root folder under $work>: the café's files there are as they were.
cafe_kept() {
  local f
  for f in "${cafe_files[@]}"; do
    grep -q "the café's $f" "$work/$1/gamemenu/$f" 2>/dev/null || fail "the café's $1/gamemenu/$f is gone"
  done
}

# 5. A newer version upgrades it, into the folder INSTALLROOT names: the old version's files
# leave the old root, the café's stay there.
msi /i "$(winpath "$work/VantoraOcx-$newer.msi")" 'INSTALLROOT=E:\Menu\'
[ "$rc" -eq 0 ] || fail "the upgrade to $newer answered $rc (log $log)"
expect_installed "$newer" e/Menu
for f in VantoraOcx.ocx VantoraAdmin.exe; do
  [ ! -e "$work/d/Halv/gamemenu/$f" ] || fail "the upgrade left the old $f in D:\\Halv\\gamemenu"
done
cafe_kept d/Halv

# 6. Removal: the control unregistered, its two files gone, the café's files kept, nothing of the
# product left in the registry (both views: Wine keeps them in the prefix's .reg files).
msi /x "$(winpath "$work/VantoraOcx-$newer.msi")"
[ "$rc" -eq 0 ] || fail "the removal answered $rc (log $log)"
for f in VantoraOcx.ocx VantoraAdmin.exe; do
  [ ! -e "$work/e/Menu/gamemenu/$f" ] || fail "the removal left $f"
done
grep -q "the café's menu" "$work/e/Menu/gamemenu/VantoraConfig.xml" ||
  fail "the removal took the café's E:\\Menu\\gamemenu\\VantoraConfig.xml"
cafe_kept d/Halv
[ -z "$(class_server)" ] || fail "the class is still registered: $(class_server)"
[ -z "$(products)" ] || fail "a product is still installed: $(products)"

# 7. The Tamr set-up (the disk driver's key has ClientFlag): the Tamr product's AppPath is the
# install root, as the control reads it, though the Qel product's is there too.
run reg add 'HKLM\System\CurrentControlSet\Services\halvdisk' /v ClientFlag /t REG_DWORD \
  /d 0x48414C56 /f >/dev/null
run reg add 'HKLM\Software\Halvik\Tamr' /v AppPath /t REG_SZ /d 'E:\Menu\' /f >/dev/null
msi /i "$(winpath "$work/VantoraOcx-$version.msi")"
[ "$rc" -eq 0 ] || fail "installing $version in the Tamr set-up answered $rc (log $log)"
expect_installed "$version" e/Menu
msi /x "$(winpath "$work/VantoraOcx-$version.msi")"
[ "$rc" -eq 0 ] && [ -z "$(class_server)" ] && [ -z "$(products)" ] ||
  fail "the removal in the Tamr set-up answered $rc (log $log)"
WINEPREFIX=$VX_WINEPREFIX wineserver -k 2>/dev/null || true
# The upgrade code, packed as the installer keeps it; the type library; the ProgIDs; the paths.
left=$(grep -i -n -e 'vantoraocx' -e "${clsid:1:36}" -e 'B073A5F97342E234EB6A401DEEAD67D3' \
            -e '9F5A370B-2437-432E-BEA6-04D1EEDA763D' -e 'gamemenu' \
            "$VX_WINEPREFIX"/system.reg "$VX_WINEPREFIX"/user.reg || true)
[ -z "$left" ] || fail "the registry still holds the product:"$'\n'"$left"

echo "The package $version ($prefix_kind): refused without a root, rolled back when the control" \
     "fails to register, installed $older, upgraded to it" \
     "under a held control (put in place at the restart) and to $newer elsewhere, same and older" \
     "refused, removed; scripted by its ProgID; installed in the Tamr set-up's root"
