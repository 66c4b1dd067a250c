#!/usr/bin/env bash
# Makes <dir>/tree for the deletion tests from the Linux side, since a Windows program under
# Wine cannot make links: a tree to delete that holds links to a directory beside it
# ("victim"), which Wine reports as reparse points, as Windows reports junctions.
#
#   bash tests/e2e/make-link-fixtures.sh <dir>
set -eu
dir=$1
rm -rf -- "$dir"
mkdir -p "$dir/tree/app/sub" "$dir/tree/app/..cache" "$dir/tree/victim/important"
echo keep >"$dir/tree/victim/important/data.txt"
echo own >"$dir/tree/app/sub/own.txt"
echo cached >"$dir/tree/app/..cache/cached.txt"
ln -s ../../victim "$dir/tree/app/sub/link"
ln -s "$dir/tree/victim" "$dir/tree/app/absolute"
