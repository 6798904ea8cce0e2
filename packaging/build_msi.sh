#!/usr/bin/env bash
# Builds the Windows Installer package of the control and the administrator's program from
# packaging/VantoraOcx.wxs with wixl, then adds with msibuild what wixl cannot express:
#   - the control's registration through its own DllRegisterServer and DllUnregisterServer,
#     by the 32-bit regsvr32 of [SystemFolder] in deferred actions of the installer's
#     transaction: a registration that fails fails the install, which is rolled back (the
#     installer's self-registration table would ignore the failure and leave the files in
#     place, unregistered); a removal unregisters it before its files go;
#   - the searches of the boot products' AppPath in the 64-bit registry view;
#   - the files' versions (the installer compares them with a file already there), and the
#     places in the execution sequence that wixl gets wrong for actions after AppSearch.
#   build_msi.sh <version x.y.z> <folder with VantoraOcx.ocx and VantoraAdmin.exe> <work folder> <package>
set -euo pipefail
version=$1 dist=$2 work=$3 package=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

rm -rf "$work"
mkdir -p "$work"
cp "$dist/VantoraOcx.ocx" "$dist/VantoraAdmin.exe" "$here/VantoraOcx.wxs" "$work/"
(cd "$work" && wixl -a x86 -D Version="$version" -o package.msi VantoraOcx.wxs)

sql() { msibuild "$work/package.msi" -q "$1"; }
# The version resources carry x.y.z.0 (src/resources/version.h.in); 2052: Chinese (PRC).
for f in VantoraOcx.ocx VantoraAdmin.exe; do
  sql "UPDATE \`File\` SET \`Version\` = '$version.0', \`Language\` = '2052' WHERE \`File\` = '$f'"
done
# ca <action> <type> <command line>: a custom action that runs a program in GAMEMENU.
# Types: 34 a program with its working folder, + 1024 deferred (in the transaction), + 2048 with
# the installer's rights, + 256 run only on rollback, + 64 its exit status ignored.
ca() {
  sql "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('$1', $2, 'GAMEMENU', '$3')"
}
step() {  # <action> <condition> <sequence>
  sql "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('$1', '$2', $3)"
}
regsvr32='"[SystemFolder]regsvr32.exe" /s'
ocx='"[#VantoraOcx.ocx]"'
# Removal (the control's component goes: $Control=2), before RemoveFiles (3500): unregister;
# a failure does not keep the product (the files go all the same). Its rollback registers again.
ca VxUnregisterRollback $((34 + 1024 + 2048 + 256 + 64)) "$regsvr32 $ocx"
ca VxUnregister $((34 + 1024 + 2048 + 64)) "$regsvr32 /u $ocx"
step VxUnregisterRollback '$Control=2' 2199
step VxUnregister '$Control=2' 2200
# Install ($Control=3), after InstallFiles (4000): register, or fail the install; what rolls the
# install back (this failure or a later one) unregisters first.
ca VxRegisterRollback $((34 + 1024 + 2048 + 256 + 64)) "$regsvr32 /u $ocx"
ca VxRegister $((34 + 1024 + 2048)) "$regsvr32 $ocx"
step VxRegisterRollback '$Control=3' 6499
step VxRegister '$Control=3' 6500
# Type 2: the raw value; 18: the same from the 64-bit view (msidbLocatorType64bit).
for product in Qel:SOFTWARE\\Halvik\\Qel Tamr:Software\\Halvik\\Tamr; do
  name=${product%%:*} key=${product#*:}
  upper=$(printf '%s' "$name" | tr a-z A-Z)
  sql "INSERT INTO \`RegLocator\` (\`Signature_\`, \`Root\`, \`Key\`, \`Name\`, \`Type\`) VALUES ('${name}AppPath64', 2, '$key', 'AppPath', 18)"
  sql "INSERT INTO \`AppSearch\` (\`Property\`, \`Signature_\`) VALUES ('${upper}APPPATH64', '${name}AppPath64')"
done
# The install root is settled between AppSearch (50) and LaunchConditions (100), which refuses
# to go on without one.
sequence=51
for action in RootFromRecord RootFromQel64 RootFromQel32 RootFromTamr64 RootFromTamr32 RootFromBootProduct; do
  sql "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = $sequence WHERE \`Action\` = '$action'"
  sequence=$((sequence + 1))
done
sql "UPDATE \`Property\` SET \`Value\` = 'INSTALLROOT;VXOLDERFOUND;VXSAMEORNEWERFOUND' WHERE \`Property\` = 'SecureCustomProperties'"

mv "$work/package.msi" "$package"
