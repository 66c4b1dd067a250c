#!/usr/bin/env bash
# run-logged.sh WINE PROGRAM [ARGUMENTS...]: runs a Windows test program under Wine with its
# output in a file, then shows that output and ends with the program's status.
#
# Wine gives a console program a console host (conhost.exe), which takes the program's standard
# handles and can outlive it in a prefix whose wineserver stays up. Handed ctest's pipe, it kept
# the pipe open after every test had passed, and ctest waited on it until the time-out. Handed a
# file, it holds nothing ctest waits for.
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
"$@" </dev/null >"$log" 2>&1
status=$?
cat "$log"
exit $status
