#!/bin/bash
# windows-pack-test.sh WINE TALLOW_PACK_EXE INSTALLER_EXE WORKDIR: the Windows build of
# tallow-pack under Wine packs a medium with Windows' own cabinet support. The cabinet must
# unpack (cabextract) to the medium again, --list must find the file whole and a changed byte
# damaged, --sign must be refused, and a failure must leave no file. The installer stands in
# for the stub as well: any Windows program will do for packing.
set -euo pipefail
wine=$1 pack=$2 installer=$3 work=$4
rm -rf "$work"
mkdir -p "$work/medium/files/deeper"
cd "$work"
cp "$installer" medium/tallow.exe
printf '[main]\r\n' >medium/tallow.ini
seq 1 20000 >medium/files/numbers.txt
printf 'UTF-8 name\n' >"medium/files/deeper/b$(printf '\xc3\xa9')la.txt"
: >medium/files/empty.dat

fail() { echo "FAILED: $*" >&2; exit 1; }

"$wine" "$pack" --stub medium/tallow.exe -o setup.exe medium || fail "packing"
cabextract -q -d unpacked setup.exe || fail "cabextract"
diff -r medium unpacked || fail "the unpacked medium differs"
"$wine" "$pack" --list setup.exe | tr -d '\r' >list.txt || fail "--list of a whole setup.exe"
grep -q "the file is whole" list.txt || fail "--list did not find it whole"
grep -q 'files\\numbers.txt' list.txt || fail "--list did not name files\\numbers.txt"

cp setup.exe damaged.exe
printf 'X' | dd of=damaged.exe bs=1 seek=$(($(stat -c %s setup.exe) / 2)) conv=notrunc 2>/dev/null
if "$wine" "$pack" --list damaged.exe >/dev/null 2>&1; then fail "--list took a damaged file"; fi

mkdir out
if "$wine" "$pack" --sign --pkcs12 none.p12 -o out/signed.exe medium 2>err.txt; then
  fail "--sign was not refused"
fi
grep -q "not supported" err.txt || fail "--sign refused without saying why"
rm medium/tallow.exe
if "$wine" "$pack" --stub "$installer" -o out/setup.exe medium 2>err.txt; then
  fail "a medium without its installer was packed"
fi
grep -q "no installer tallow.exe" err.txt || fail "no reason given for the missing installer"
[ -z "$(ls -A out)" ] || fail "a failure left files: $(ls -A out)"
echo "the Windows build packs, lists and refuses as the host build does"
