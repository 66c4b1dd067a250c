#!/usr/bin/env bash
# Creates the test Wine prefix once and starts a persistent Wine server for the test run.
#   prefix-up.sh PREFIX [WINE64]
# WINE64 is the 64-bit loader that makes the prefix, by default the system's; the 32-bit lane
# passes its own copy, which fills the prefix's 32-bit system directory (SysWOW64) as well.
set -eu
prefix=$1
wine64=${2:-/usr/lib/wine/wine64}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
if [ ! -x "$wine64" ]; then
  echo "prefix-up.sh: no Wine loader $wine64 (the 32-bit lane: run scripts/setup-wine32)" >&2
  exit 1
fi
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  "$wine64" wineboot -i >/dev/null 2>&1
  # Without a window manager Wine waits ~2 s each time a window is hidden; unmanaged windows don't.
  "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
# A server that is still up (wineboot's, or a previous run's) refuses a second one. A short-lived
# one ends a few seconds after its last client: wait for it, then start the persistent one. A
# persistent one left over from an earlier run is kept (the wait times out).
if ! wineserver -p 2>/dev/null; then
  timeout 10 wineserver -w || true
  wineserver -p 2>/dev/null || true
fi
# Start Wine's system processes (services.exe and friends) now, with their output going nowhere.
# They live as long as the persistent server; started by the first test program instead, they
# would inherit ctest's output pipe and ctest would wait for them until its time-out.
"$wine64" wineboot </dev/null >/dev/null 2>&1 || true
