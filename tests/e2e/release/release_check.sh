#!/usr/bin/env bash
# The Release files as a café and a peer module get them (scripts/release.sh): the control and
# the administrator's program are stripped, need no runtime DLL of the compiler, import only
# what Windows XP SP3 has and name no test variable (VX_...); the program starts (--help);
# regsvr32 registers it in a fresh prefix and a JScript page scripts it; the README's example
# builds against the folder's headers and import library alone and runs on the control.
#   release_check.sh <release build tree>      (the files are in <tree>/dist)
set -euo pipefail
build=$1
dist=$build/dist
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
source "$root/tests/e2e/e2e_common.sh"
work=$build/e2e-release
rm -rf "$work"
mkdir -p "$work"
ocx=$dist/VantoraOcx.ocx

# The README quotes the example whole: the block after its marker is the file.
example=$root/tools/xmlexample/main.cpp
awk '/^<!-- tools\/xmlexample\/main.cpp -->$/ { m = 1; next }
     m && /^```/ { if (c++) exit; next }
     m && c' "$root/README.md" >"$work/readme-example.cpp"
diff -u "$example" "$work/readme-example.cpp" >&2 ||
  fail "the README's example is not tools/xmlexample/main.cpp"

for f in VantoraOcx.ocx VantoraAdmin.exe lib/libVantoraOcx.dll.a include/xml/BXML.h include/xml/BXMLFacade.h \
         include/xml/BXMLNode.h include/xml/BXMLNodes.h include/xml/BCondition.h include/dom_types.h; do
  [ -f "$dist/$f" ] || fail "no $f in $dist"
done
for module in "$ocx" "$dist/VantoraAdmin.exe"; do
  name=$(basename "$module")
  sections=$(i686-w64-mingw32-objdump -h "$module")
  ! grep -q '\.debug_' <<<"$sections" || fail "$name carries debug information"
  i686-w64-mingw32-nm "$module" 2>&1 | grep -q 'no symbols' || fail "$name keeps its symbol table"
  runtime=$(i686-w64-mingw32-objdump -p "$module" | grep 'DLL Name' |
    grep -Ei 'libstdc|libgcc|winpthread|libssp|libatomic|libquadmath' || true)
  [ -z "$runtime" ] || fail "$name needs a compiler runtime DLL: $runtime"
  # Windows XP SP3 loads it: every import is one XP's own DLLs export.
  bash "$root/scripts/check_xp_imports.sh" "$module" || fail "$name imports a function newer than Windows XP SP3"
  # It reads no test variable (an inherited one would act on a café's runs): the test hooks are
  # in the test builds alone. Names in 8-bit and in UTF-16 text.
  test_names=$({ i686-w64-mingw32-strings -a "$module"; i686-w64-mingw32-strings -a -el "$module"; } |
    grep -o 'VX_[A-Z0-9_]*' | sort -u | tr '\n' ' ' || true)
  [ -z "$test_names" ] || fail "$name names the test variables $test_names"
done

# A peer module: the example with the folder's headers and import library only.
i686-w64-mingw32-g++-posix -std=c++17 -O2 -DVX_XML_IMPORT -I"$dist/include" "$example" \
  "$dist/lib/libVantoraOcx.dll.a" -static -o "$work/xmlexample.exe" ||
  fail "the example does not build against $dist"

fresh_prefix release
# The administrator's program starts from the folder as it is and explains its two commands.
help=$(run "$(winpath "$dist/VantoraAdmin.exe")" --help | iconv -f GBK -t UTF-8) ||
  fail "VantoraAdmin.exe --help answered $?"
grep -q 'VantoraAdmin check' <<<"$help" && grep -q 'VantoraAdmin sync' <<<"$help" ||
  fail "VantoraAdmin.exe --help printed: $help"
run regsvr32 /s "$(winpath "$ocx")" || fail "regsvr32 answered $?"
server=$(run reg query 'HKLM\Software\Classes\CLSID\{2E358AD9-7CC1-4E3D-B6D1-27530125FD28}\InprocServer32' |
         tr -d '\r')
grep -qiF "$(winpath "$ocx")" <<<"$server" || fail "the class is not served by $ocx: $server"

iconv -f UTF-8 -t GBK "$(dirname "${BASH_SOURCE[0]}")/page.js" -o "$work/page.js"
run cscript //nologo "$(winpath "$work/page.js")" || fail "the page: $? failed checks"

# The loader finds VantoraOcx.ocx on the path, in the Release folder itself.
out=$(WINEPATH=$(winpath "$dist") run "$(winpath "$work/xmlexample.exe")" \
        "$(winpath "$root/tools/xmlexample/menu.xml")" RPG "$(winpath "$work/menu.xml")" | tr -d '\r') ||
  fail "the example failed: $out"
want="version 3.2
view ACT in X:/Games/ACT
view RPG in X:/Games/RPG
view RPG: Order 3, Path D:/Games/New, written to $(winpath "$work/menu.xml")"
[ "$out" = "$want" ] || fail "the example printed:"$'\n'"$out"$'\n'"expected:"$'\n'"$want"
grep -q '<View Name="RPG" Path="D:/Games/New" Order="3"' "$work/menu.xml" ||
  fail "the written file holds no changed RPG view: $(cat "$work/menu.xml")"
echo "Release files as expected: stripped, registered, scripted, linked by the example; the administrator's program starts"
