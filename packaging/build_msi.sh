#!/usr/bin/env bash
# Builds the Windows Installer package of the control and the administrator's program from
# packaging/VantoraOcx.wxs with wixl, then adds with msibuild what wixl cannot express:
#   - the control's self-registration (the SelfReg table and the SelfUnregModules and
#     SelfRegModules actions), so that the installer registers and unregisters it through its
#     own DllRegisterServer and DllUnregisterServer;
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
sql "CREATE TABLE \`SelfReg\` (\`File_\` CHAR(72) NOT NULL, \`Cost\` INT PRIMARY KEY \`File_\`)"
sql "INSERT INTO \`SelfReg\` (\`File_\`, \`Cost\`) VALUES ('VantoraOcx.ocx', 0)"
sql "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('SelfUnregModules', 2200)"
sql "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('SelfRegModules', 6500)"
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
