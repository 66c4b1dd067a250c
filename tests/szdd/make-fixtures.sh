#!/usr/bin/env bash
# Makes the SZDD fixtures in <dir>: for each case an original NAME and its compressed form
# NAME_, written by Debian's mscompress. The host reader and the LZ expansion library under
# Wine must both expand every NAME_ to exactly NAME.
#
#   bash tests/szdd/make-fixtures.sh <dir>
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"
rm -f -- ./*

text() { seq 1 100000 | sed 's/.*/Line & of the sample text, where words repeat and numbers do not./'; }

text | head -c 16 >text-16 # the smallest file mscompress compresses correctly
text | head -c 12345 >text-12345
head -c 9000 /dev/zero | tr '\0' ' ' >spaces-9000 # spaces, as the window starts
{ yes 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789' | head -c 30000; head -c 20000 /dev/zero; } >repetitive-50000
head -c 20000 /dev/urandom >random-20000
head -c 40000 "$(command -v bash)" >binary-40000
# Past the readers' 256 KiB blocks, in and out.
{ text | head -c 300000; head -c 200000 "$(command -v bash)"; head -c 200000 /dev/urandom; } >mixed-700000

for name in text-16 text-12345 spaces-9000 repetitive-50000 random-20000 binary-40000 \
  mixed-700000; do
  mscompress "$name"
done

# mscompress 0.4 writes wrong data for files under 16 bytes (a one-byte file comes back as a
# NUL; an empty one gains a byte), so these two are written here as COMPRESS.EXE writes them.
: >empty
printf 'SZDD\210\360\047\063A\000\000\000\000\000' >empty_
printf x >one-byte
printf 'SZDD\210\360\047\063A\000\001\000\000\000\001x' >one-byte_
