#!/usr/bin/env bash
# Makes what the deletion tests need from the Linux side, since a Windows program under Wine
# cannot make links. <dir>/tree: a tree to delete that holds links to a directory beside it
# ("victim"), which Wine reports as reparse points, as Windows reports junctions.
#
#   WINEPREFIX=<prefix> bash tests/e2e/make-link-fixtures.sh <dir>
set -eu
dir=$1
rm -rf -- "$dir"
mkdir -p "$dir/tree/app/sub" "$dir/tree/app/..cache" "$dir/tree/victim/important"
echo keep >"$dir/tree/victim/important/data.txt"
echo own >"$dir/tree/app/sub/own.txt"
echo cached >"$dir/tree/app/..cache/cached.txt"
ln -s ../../victim "$dir/tree/app/sub/link"
ln -s "$dir/tree/victim" "$dir/tree/app/absolute"

# <dir>/drive: an empty folder mapped as drive T: of $WINEPREFIX (a link in its dosdevices), so
# that patterns naming a drive's root are tried on a drive of their own, never on the prefix's C:.
: "${WINEPREFIX:?the Wine prefix whose drive T: is mapped}"
mkdir -p "$dir/drive" "$WINEPREFIX/dosdevices"
letter="$WINEPREFIX/dosdevices/t:"
if [ -e "$letter" ] && [ ! -L "$letter" ]; then
  echo "$letter exists and is not a link: left alone" >&2
  exit 1
fi
ln -sfn "$dir/drive" "$letter"
