# Sourced by scripts/bench: installing files as a user meets it, each program timed as a whole
# process under Wine, start-up included.
#
# install_speed <files> <KiB per file>: makes that many files in C:\tallow-speed\src of
# $WINEPREFIX and times, in turn, a bare CopyFileA loop (build/win64/tests/copy_loop.exe),
# tallow.exe on a script of one entry ":C:\tallow-speed\src\*.bin=C:\tallow-speed\dest" and
# the same script with the install journal on ("journal=C:\tallow-speed\uninstall.ini" first: every
# file is then recorded before it is placed, through a temporary file beside it), tallow.exe on a
# script of one entry that writes an INI value, and a bare program that opens one
# window and ends (build/win64/tests/window_floor.exe: the start-up any program with a window pays
# under Wine, and a console program does not); one warm-up round, then five
# counted rounds. Before each run the destination is emptied and the disk synced, outside the
# time: what is left of one program's files must not slow the next. Prints each median and the
# ratio to the loop. Needs the prefix's persistent server and a display (scripts/bench).

# median <numbers...>: the middle one (of an odd count).
median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# timed_run <command...>: runs it with the destination emptied and prints its seconds.
timed_run() {
  local start end
  rm -rf "$speed_dir/dest" "$speed_dir/out.ini" "$speed_dir/uninstall.ini"
  sync
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }'
}

install_speed() {
  local files=$1 kib=$2 i round keeper
  speed_dir=$WINEPREFIX/drive_c/tallow-speed
  rm -rf "$speed_dir"
  mkdir -p "$speed_dir/src"
  for ((i = 0; i < files; i++)); do
    head -c $((kib * 1024)) /dev/urandom >"$speed_dir/src/file$i.bin"
  done
  printf '[main]\r\n:C:\\tallow-speed\\src\\*.bin=C:\\tallow-speed\\dest\r\n' >"$speed_dir/copy.ini"
  printf '[main]\r\njournal=C:\\tallow-speed\\uninstall.ini\r\n:C:\\tallow-speed\\src\\*.bin=C:\\tallow-speed\\dest\r\n' \
    >"$speed_dir/journal.ini"
  printf '[main]\r\n^C:\\tallow-speed\\out.ini{bench}value=1\r\n' >"$speed_dir/ini.ini"

  # Windows' desktop is always there; Wine's desktop process starts with the first program that
  # opens a window and ends after the last. A window kept open for the whole measurement keeps
  # it, so that no run pays for starting it and none meets one that is ending.
  "$WINE" notepad >/dev/null 2>&1 &
  keeper=$!
  sleep 2

  local loop=() copy=() journaled=() ini=() window=()
  for round in 0 1 2 3 4 5; do
    local l c j n w
    l=$(timed_run "$WINE" build/win64/tests/copy_loop.exe 'C:\tallow-speed\src' '*.bin' \
      'C:\tallow-speed\dest')
    [ -f "$speed_dir/dest/file$((files - 1)).bin" ] || l="failed"
    c=$(timed_run "$WINE" build/win64/tallow.exe 'C:\tallow-speed\copy.ini')
    [ -f "$speed_dir/dest/file$((files - 1)).bin" ] || c="failed"
    j=$(timed_run "$WINE" build/win64/tallow.exe 'C:\tallow-speed\journal.ini')
    # Every file placed, and each one's record in the journal.
    [ -f "$speed_dir/dest/file$((files - 1)).bin" ] &&
      [ "$(grep -c '^file=' "$speed_dir/uninstall.ini" 2>/dev/null)" = "$files" ] || j="failed"
    n=$(timed_run "$WINE" build/win64/tallow.exe 'C:\tallow-speed\ini.ini')
    [ -f "$speed_dir/out.ini" ] || n="failed"
    w=$(timed_run "$WINE" build/win64/tests/window_floor.exe)
    # Round 0 warms the caches up and is not counted.
    if [ "$round" -gt 0 ]; then
      loop+=("$l")
      copy+=("$c")
      journaled+=("$j")
      ini+=("$n")
      window+=("$w")
    fi
  done
  kill "$keeper" 2>/dev/null
  wait "$keeper" 2>/dev/null
  rm -rf "$speed_dir"

  local loop_median copy_median journal_median ini_median ratios=() journal_ratios=()
  for i in "${!loop[@]}"; do
    ratios+=("$(awk -v c="${copy[i]}" -v l="${loop[i]}" 'BEGIN {
      if (c + 0 > 0 && l + 0 > 0) printf "%.3f", c / l; else printf "failed"
    }')")
    journal_ratios+=("$(awk -v j="${journaled[i]}" -v c="${copy[i]}" 'BEGIN {
      if (j + 0 > 0 && c + 0 > 0) printf "%.3f", j / c; else printf "failed"
    }')")
  done
  loop_median=$(median "${loop[@]}")
  copy_median=$(median "${copy[@]}")
  journal_median=$(median "${journaled[@]}")
  ini_median=$(median "${ini[@]}")
  echo "  $files files of $kib KiB; medians of five runs, interleaved, after a warm-up"
  echo "  CopyFileA loop (copy_loop.exe)        $loop_median s   runs: ${loop[*]}"
  echo "  tallow.exe, one \":\" entry             $copy_median s   runs: ${copy[*]}"
  echo "  the same with journal= on              $journal_median s   runs: ${journaled[*]}"
  echo "  tallow.exe, one INI value written      $ini_median s   runs: ${ini[*]}"
  echo "  a bare program with one window         $(median "${window[@]}") s   runs: ${window[*]}"
  case " ${loop[*]} ${copy[*]} ${journaled[*]} ${ini[*]} " in
    *failed*) echo "  a run did not finish its work (marked failed): these figures do not hold" ;;
  esac
  awk -v c="$copy_median" -v l="$loop_median" -v r="$(median "${ratios[@]}")" 'BEGIN {
    if (!(c + 0 > 0 && l + 0 > 0 && r + 0 > 0)) { print "  a run failed: no ratio"; exit }
    printf "  tallow.exe \":\" / CopyFileA loop: %.2fx of the medians, %.2fx the median of the rounds\n",
      c / l, r
    print "  (target: at most 1.10x)"
  }'
  awk -v j="$journal_median" -v c="$copy_median" -v r="$(median "${journal_ratios[@]}")" 'BEGIN {
    if (!(j + 0 > 0 && c + 0 > 0 && r + 0 > 0)) { print "  a run failed: no journal ratio"; exit }
    printf "  journal on / off: %.2fx of the medians, %.2fx the median of the rounds\n", j / c, r
  }'
}
