#!/usr/bin/env bash
# Stops the Wine server of the test prefix (and only that one).
set -u
WINEPREFIX=$1 wineserver -k 2>/dev/null
exit 0
