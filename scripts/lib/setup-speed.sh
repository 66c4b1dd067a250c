# Sourced by scripts/bench: the time from starting setup.exe to the installed tree, against
# tallow.exe installing the same files from the unpacked medium.
#
# setup_speed <files> <KiB per file>: makes a medium of that many files of random bytes (the set
# install_speed and pack_size use) under files\ with the win64 tallow.exe and a one-entry
# script (":%PROGDIR%\files\*.bin=C:\tallow-setup-speed\dest"), packs it with
# build/host/tallow-pack and the win64 stub (this machine's Wine runs 64-bit programs only), and
# times, in turn, tallow.exe run from the medium folder and setup.exe run from beside it, each
# as a whole process under Wine; one warm-up round, then five counted rounds, the destination
# emptied and the disk synced outside the time. setup.exe reports its phases (TALLOW_SETUP_TIMES):
# checking its digest, unpacking into the temporary folder, running the installer, removing
# the folder. Prints the medians, the ratio (target: at most 1.5) and where the difference
# goes. Figures only. Needs the prefix's persistent server and a display (scripts/bench).
setup_speed() {
  local files=$1 kib=$2 i round
  echo "setup.exe against tallow.exe from the unpacked medium: $files files of $kib KiB"
  cmake --build --preset host --target tallow-pack -j 2 >/dev/null || return 1
  cmake --build --preset win64 --target tallow tallow-stub -j 2 >/dev/null || return 1
  local dir=$WINEPREFIX/drive_c/tallow-setup-speed
  rm -rf "$dir"
  mkdir -p "$dir/medium/files"
  for ((i = 0; i < files; i++)); do
    head -c $((kib * 1024)) /dev/urandom >"$dir/medium/files/file$i.bin"
  done
  cp build/win64/tallow.exe "$dir/medium/"
  printf '[main]\r\n:%%PROGDIR%%\\files\\*.bin=C:\\tallow-setup-speed\\dest\r\n' \
    >"$dir/medium/tallow.ini"
  local start end
  start=$(date +%s%N)
  build/host/tallow-pack --stub build/win64/tallow-stub.exe -o "$dir/setup.exe" "$dir/medium" \
    >/dev/null || return 1
  end=$(date +%s%N)
  awk -v ns="$((end - start))" -v size="$(stat -c %s "$dir/setup.exe")" \
    'BEGIN { printf "  packed in %.1f s: setup.exe %d bytes\n", ns / 1e9, size }'

  # timed <command...>: the seconds it took, the destination emptied first; "failed" when the
  # last file is not in place afterwards.
  timed() {
    local start end
    rm -rf "$dir/dest"
    sync
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    if [ -f "$dir/dest/file$((files - 1)).bin" ]; then
      awk -v ns="$((end - start))" 'BEGIN { printf "%.3f", ns / 1e9 }'
    else
      echo failed
    fi
  }
  local times_file=$dir/times.txt medium=() setup=() keeper
  rm -f "$times_file"
  # As install_speed: a window kept open for the whole measurement keeps Wine's desktop
  # process, so that no run pays for starting it and none meets one that is ending.
  "$WINE" notepad >/dev/null 2>&1 &
  keeper=$!
  sleep 2
  for round in 0 1 2 3 4 5; do
    local m s
    m=$(timed "$WINE" "$dir/medium/tallow.exe")
    s=$(TALLOW_SETUP_TIMES='C:\tallow-setup-speed\times.txt' timed "$WINE" "$dir/setup.exe")
    # Round 0 warms the caches up and is not counted.
    if [ "$round" -gt 0 ]; then
      medium+=("$m")
      setup+=("$s")
    else
      rm -f "$times_file"
    fi
  done
  kill "$keeper" 2>/dev/null || true
  wait "$keeper" 2>/dev/null || true
  local medium_median setup_median
  medium_median=$(median "${medium[@]}")
  setup_median=$(median "${setup[@]}")
  echo "  tallow.exe from the medium folder  median $medium_median s  (runs: ${medium[*]})"
  echo "  setup.exe                          median $setup_median s  (runs: ${setup[*]})"
  awk -v s="$setup_median" -v m="$medium_median" 'BEGIN {
    if (m > 0) printf "  ratio setup.exe / tallow.exe: %.2f (target: at most 1.5)\n", s / m }'
  # The phases, each field's median over the counted rounds.
  local field phases=""
  for field in check unpack run remove; do
    local values
    mapfile -t values < <(tr -d '\r' <"$times_file" | tr ' ' '\n' | sed -n "s/^$field=//p")
    phases+="$field $(median "${values[@]}") ms, "
  done
  echo "  inside setup.exe (medians): ${phases%, }; the rest is its own start and end"
  rm -rf "$dir"
}
