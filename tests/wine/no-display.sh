#!/usr/bin/env bash
# tallow.exe under Wine without a display: it cannot make its main window, so its script never
# runs. Unattended (TALLOW_ANSWERS set) that must fail the deployment: exit status 1603 cut to 8
# bits, 67. A person's run ends with 0 as always.
#   no-display.sh WINE TALLOW_EXE
set -u
wine=$1
exe=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
windir="Z:${dir//\//\\}"
printf '[main]\r\n^%s\\ran.ini{r}ran=1\r\n' "$windir" >"$dir/setup.ini"
: >"$dir/answers.ini"
failed=0
# check EXPECTED_STATUS [VARIABLE=VALUE...]
check() {
  local expected=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$wine" "$exe" "$windir\\setup.ini" >/dev/null 2>&1
  local status=$?
  if [ "$status" != "$expected" ]; then
    echo "no-display.sh: ${*:-attended}: exit status $status, not $expected" >&2
    failed=1
  fi
  if [ -e "$dir/ran.ini" ]; then
    echo "no-display.sh: ${*:-attended}: the script ran" >&2
    failed=1
  fi
}
check 67 "TALLOW_ANSWERS=$windir\\answers.ini"
check 0
exit $failed
