#!/usr/bin/env bash
# The setup.exe files the end-to-end tests run, packed from the Linux side by the host build's
# tallow-pack with the stub of the build under test:
#   pack-setups.sh TALLOW_PACK BUILD_DIR SOURCE_DIR
# writes BUILD_DIR/setups/:
#   sample-setup.exe   the sample of examples/ (tallow-sample.exe as tallow.exe, its script with
#                      the progress page's pause at 0, its files and a font)
#   codes-setup.exe    tallow.exe and codes.ini, run as "tallow.exe codes.ini <section>": one
#                      section per exit code an unattended run can end with
#   hostile-setup.exe  tallow.exe and ab\evil.txt, for a test that renames the entry to
#                      ..\evil.txt in the cabinet and seals the file again
#   signed-codes-setup.exe  codes-setup.exe signed with a throw-away test certificate
#                      (tests/pack/make-test-ca.sh), so that its trailer lies before the
#                      certificate table
set -eu
pack=$1 build=$2 source=$3
if [ ! -x "$pack" ]; then
  echo "pack-setups.sh: $pack is missing: build the host preset first" \
    "(cmake --preset host && cmake --build --preset host --target tallow-pack)" >&2
  exit 1
fi
for program in tallow-stub.exe tallow.exe tallow-sample.exe; do
  if [ ! -f "$build/$program" ]; then
    echo "pack-setups.sh: $build/$program is missing: build the tests' targets first" >&2
    exit 1
  fi
done
out=$build/setups
rm -rf "$out"
mkdir -p "$out/sample" "$out/codes" "$out/hostile/ab"

cp "$build/tallow-sample.exe" "$out/sample/tallow.exe"
sed 's/%PAUSE=700/%PAUSE=0/' "$source/examples/tallow.ini" >"$out/sample/tallow.ini"
cp -r "$source/examples/files" "$out/sample/files"
mkdir -p "$out/sample/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$out/sample/fonts/"

cp "$build/tallow.exe" "$out/codes/tallow.exe"
# The section that ran is left in the registry, for the test to tell the runs apart.
cat >"$out/codes/codes.ini" <<'SCRIPT'
[succeeds]
regaddkey=CURRENT_USER\Software\TallowE2E\SetupExe
#CURRENT_USER\Software\TallowE2E\SetupExe\ran=succeeds
[fails]
regaddkey=CURRENT_USER\Software\TallowE2E\SetupExe
#CURRENT_USER\Software\TallowE2E\SetupExe\ran=fails
abort=
[asks]
regaddkey=CURRENT_USER\Software\TallowE2E\SetupExe
#CURRENT_USER\Software\TallowE2E\SetupExe\ran=asks
dialog=Lang
[Lang]
resid=LANGUAGE_
[restarts]
regaddkey=CURRENT_USER\Software\TallowE2E\SetupExe
#CURRENT_USER\Software\TallowE2E\SetupExe\ran=restarts
reboot=
SCRIPT

cp "$build/tallow.exe" "$out/hostile/tallow.exe"
echo "written outside the folder" >"$out/hostile/ab/evil.txt"

stub=$build/tallow-stub.exe
"$pack" --stub "$stub" -o "$out/sample-setup.exe" "$out/sample"
"$pack" --stub "$stub" --args codes.ini -o "$out/codes-setup.exe" "$out/codes"
"$pack" --stub "$stub" -o "$out/hostile-setup.exe" "$out/hostile"
bash "$source/tests/pack/make-test-ca.sh" "$out/ca" >/dev/null
"$pack" --stub "$stub" --args codes.ini --sign --pkcs12 "$out/ca/signer.p12" \
  --password-file "$out/ca/password" -o "$out/signed-codes-setup.exe" "$out/codes"
