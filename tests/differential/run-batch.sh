#!/usr/bin/env bash
# Runs a batch of generated scripts under tallow-run and under tallow.exe in Wine, and compares
# the outcomes.
#
#   run-batch.sh HOST_BUILD WIN_BUILD WORKDIR SEED COUNT [FIRST]
#   run-batch.sh HOST_BUILD WIN_BUILD WORKDIR --cases   (WORKDIR already holds the cases)
#
# HOST_BUILD holds tallow-run, tallow-diffgen and tallow-diffcmp; WIN_BUILD tallow.exe and
# diff_driver.exe. WINEPREFIX names a prefix whose server is up; WINE64 is the loader
# (default /usr/lib/wine/wine64). Prints each divergent case with its script and the outcome
# that differs; exits 1 when any case differs, 2 when the batch could not run.
set -u
host_build=$1 win_build=$2 work=$3
wine64=${WINE64:-/usr/lib/wine/wine64}

for tool in tallow-run tallow-diffgen tallow-diffcmp; do
  if [ ! -x "$host_build/$tool" ]; then
    echo "run-batch.sh: $host_build/$tool is missing: build the host preset first" \
      "(cmake --preset host && cmake --build --preset host)" >&2
    exit 2
  fi
done
for program in tallow.exe diff_driver.exe; do
  if [ ! -f "$win_build/$program" ]; then
    echo "run-batch.sh: $win_build/$program is missing: build the win64 preset first" >&2
    exit 2
  fi
done
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX/drive_c" ]; then
  echo "run-batch.sh: WINEPREFIX names no Wine prefix" >&2
  exit 2
fi

if [ "$4" != --cases ]; then
  rm -rf "$work"
  "$host_build/tallow-diffgen" "$4" "$5" "$work" "${6:-0}" || exit 2
fi
cases=()
for dir in "$work"/[0-9][0-9][0-9][0-9][0-9]; do cases+=("$dir"); done
count=${#cases[@]}
first=$(basename "${cases[0]}")

windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

# The host side, beside Wine's (two cores).
run_host_side() {
  local dir
  for dir in "${cases[@]}"; do
    rm -rf "$dir/host" "$dir/host.reg" "$dir/host.log"
    mkdir -p "$dir/host/C/t"
    cp -r "$dir/start" "$dir/host/C/s"
    cp "$dir/script.ini" "$dir/host/C/t/script.ini"
    TALLOW_LOG=$dir/host.log timeout 60 "$host_build/tallow-run" --quiet --sandbox "$dir/host" \
      --registry "$dir/host.reg" 'C:\t\script.ini' >"$dir/host.out" 2>&1
  done
}
run_host_side &
host_pid=$!

rm -rf "$WINEPREFIX/drive_c/r"
"$wine64" "$win_build/diff_driver.exe" "$(windows_path "$win_build/tallow.exe")" \
  "$(windows_path "$work")" "$((10#$first))" "$count" </dev/null
driver_status=$?
wait "$host_pid"
if [ "$driver_status" != 0 ]; then
  echo "run-batch.sh: the Windows driver failed (status $driver_status)" >&2
  exit 2
fi
# A transcript is written by every run that reached the script; none at all means the Windows
# side could not run (no display, say), which is no divergence of tallow-run's.
transcripts=0
for dir in "${cases[@]}"; do [ -f "$dir/wine.log" ] && transcripts=$((transcripts + 1)); done
if [ "$transcripts" = 0 ]; then
  echo "run-batch.sh: tallow.exe wrote no transcript for any script (is there a display?)" >&2
  exit 2
fi
for dir in "${cases[@]}"; do
  rm -rf "$dir/wine_s"
  kept="$WINEPREFIX/drive_c/r/$(basename "$dir")"
  if [ -d "$kept" ]; then mv "$kept" "$dir/wine_s"; else mkdir "$dir/wine_s"; fi
done

"$host_build/tallow-diffcmp" "${cases[@]}" >"$work/divergences.txt"
status=$?
divergent=$(grep -c '^[^ ].* differs:$' "$work/divergences.txt")
echo "compared $count scripts: $divergent divergent"
if [ "$status" != 0 ]; then
  # Each divergent script, then how its outcomes differ.
  awk -v work="$work" '
    / differs:$/ { dir = $1; print ""; print "==> " dir "/script.ini:"; while ((getline line < (dir "/script.ini")) > 0) print "    " line; close(dir "/script.ini") }
    { print }' "$work/divergences.txt"
fi
exit "$status"
