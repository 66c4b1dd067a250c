#!/usr/bin/env bash
# scripts/check-layers against small trees: each case is one file with one include, under the
# layers below; the checker must pass the allowed includes and name the others.
#
#   bash tests/layers/check-layers-test.sh <path to scripts/check-layers>
set -uo pipefail
checker=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat >"$scratch/layers.txt" <<'LAYERS'
# lowest first
platform:
script: platform   # a comment after the uses
dialogs: script platform
dispatch: dialogs script platform
check: script platform/host
LAYERS

# file | line it includes | expected: pass, or the message
cases=(
  'script/a.cpp|#include "platform/files.h"|pass'
  'script/a.cpp|#include "script/b.h"|pass'
  'script/a.cpp|#include "b.h"|pass'
  'script/a.cpp|#include <windows.h>|pass'
  'dispatch/a.cpp|#include "dialogs/b.h"|pass'
  'dialogs/win32/a.cpp|#include "dialogs/b.h"|pass'
  'dialogs/win32/a.cpp|#include "platform/win32/b.h"|pass'
  'check/a.cpp|#include "platform/host/b.h"|pass'
  'script/a.cpp|#include "dispatch/b.h"|script/a.cpp:2: includes dispatch/b.h, but script may not use dispatch (layers.txt)'
  'script/a.h|  #  include "dialogs/b.h"|script/a.h:2: includes dialogs/b.h, but script may not use dialogs (layers.txt)'
  'platform/a.cpp|#include "script/b.h"|platform/a.cpp:2: includes script/b.h, but platform may not use script (layers.txt)'
  'dialogs/a.cpp|#include "platform/win32/b.h"|dialogs/a.cpp:2: includes platform/win32/b.h, but dialogs may not use platform/win32 (layers.txt)'
  'dialogs/a.cpp|#include "dialogs/host/b.h"|dialogs/a.cpp:2: includes dialogs/host/b.h, but dialogs may not use dialogs/host (layers.txt)'
  'dialogs/host/a.cpp|#include "platform/win32/b.h"|dialogs/host/a.cpp:2: includes platform/win32/b.h, but dialogs/host may not use platform/win32 (layers.txt)'
  'check/a.cpp|#include "platform/win32/b.h"|check/a.cpp:2: includes platform/win32/b.h, but check may not use platform/win32 (layers.txt)'
)

failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$case"
  tree=$scratch/tree
  rm -rf "$tree" && mkdir -p "$tree/$(dirname "$file")"
  cp "$scratch/layers.txt" "$tree/"
  printf '// one include\n%s\nint a;\n' "$line" >"$tree/$file"
  output=$(bash "$checker" "$tree" 2>&1)
  status=$?
  if [[ $expected == pass ]]; then
    if [[ $status -ne 0 || -n $output ]]; then
      echo "FAIL: $file with '$line' should pass; status $status, output: $output"
      failed=1
    fi
  elif [[ $status -ne 1 || $output != "$expected" ]]; then
    echo "FAIL: $file with '$line': status $status, output: $output"
    echo "      expected status 1 and: $expected"
    failed=1
  fi
done

# A tree without layers.txt is an error, not a pass.
mkdir -p "$scratch/empty"
if bash "$checker" "$scratch/empty" >/dev/null 2>&1; then
  echo "FAIL: a tree without layers.txt passed"
  failed=1
fi
exit $failed
