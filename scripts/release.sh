#!/usr/bin/env bash
# The files a café installs and a peer module links, from an optimised (-O2), stripped build of
# the control module in its own tree, <build>/release:
#   dist/VantoraOcx.ocx            the control; on the café machines: regsvr32 VantoraOcx.ocx
#   dist/VantoraAdmin.exe          the administrator's console program (check, sync), beside it
#   dist/lib/libVantoraOcx.dll.a   the import library of the XML document library it exports
#   dist/include/                  the library's headers (xml/*.h, dom_types.h)
#   dist/VantoraOcx-<version>.msi  the Windows Installer package of the control and the program
#                                  (packaging/build_msi.sh)
# Builds nothing else. Prints the folder and the size of each file.
#   scripts/release.sh            (VX_BUILD_ROOT moves <build>, as for the test command)
#   VX_VERSION=x.y.z scripts/release.sh   another version than the project's (CMakeLists.txt)
#   VX_JOBS=n                     build jobs (all cores)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=${VX_BUILD_ROOT:-$root/build}/release
dist=$tree/dist

"$root/scripts/deps.sh"
mkdir -p "$tree"
# Sections per function and data item let the linker drop what no export reaches; -s strips.
optimise="-O2 -DNDEBUG -ffunction-sections -fdata-sections"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$optimise" \
  -DCMAKE_CXX_FLAGS_RELEASE="$optimise" -DCMAKE_SHARED_LINKER_FLAGS_RELEASE="-s -Wl,--gc-sections" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="-s -Wl,--gc-sections" -DVX_VERSION="${VX_VERSION:-}" \
  >"$tree.configure.log" 2>&1 || { cat "$tree.configure.log"; exit 1; }
cmake --build "$tree" -j"${VX_JOBS:-$(nproc)}" --target VantoraOcx VantoraAdmin vx_xml_public_headers

rm -rf "$dist"
mkdir -p "$dist/lib"
cp "$tree/bin/VantoraOcx.ocx" "$tree/bin/VantoraAdmin.exe" "$dist/"
cp "$tree/lib/libVantoraOcx.dll.a" "$dist/lib/"
cp -r "$tree/include" "$dist/include"
version=$(cat "$tree/version.txt")
"$root/packaging/build_msi.sh" "$version" "$dist" "$tree/msi" "$dist/VantoraOcx-$version.msi"

printf '\n%s\n' "$dist"
(cd "$dist" && find . -type f | sort | sed 's|^\./||' | while read -r f; do
  bytes=$(stat -c %s "$f")
  printf '  %-28s %9d bytes (%d KiB)\n' "$f" "$bytes" $(((bytes + 1023) / 1024))
done)
