# Sourced by scripts/bench: the size of a setup.exe against the same files in a .tar.gz.
#
# pack_size <files> <KiB per file>: makes a medium of that many files of random bytes (the set
# install_speed installs) with build/win32/tallow.exe as its installer (or
# $TALLOW_PACK_INSTALLER), packs it with build/host/tallow-pack (stub: build/win32/tallow-stub.exe,
# or $TALLOW_PACK_STUB), and prints
# setup.exe's size beside the same folder as a .tar.gz at gzip's default level (6), and the
# ratio (target: at most 1.05). Random bytes do not compress, so the same is then done for a
# medium that does: as many text files, the repository's own sources taken in turn. Figures
# only. Builds tallow-pack, and the win32 tallow.exe and stub (the presets must be configured).
pack_size() {
  local files=$1 kib=$2 i
  echo "setup.exe (tallow-pack) against .tar.gz (gzip -6): $files files of $kib KiB, then $files text files"
  cmake --build --preset host --target tallow-pack -j 2 >/dev/null || return 1
  cmake --build --preset win32 --target tallow tallow-stub -j 2 >/dev/null 2>&1 || true
  local dir=$PWD/build/bench/pack-size
  local stub=${TALLOW_PACK_STUB:-$PWD/build/win32/tallow-stub.exe}
  local installer=${TALLOW_PACK_INSTALLER:-$PWD/build/win32/tallow.exe}
  if [ ! -f "$stub" ] || [ ! -x build/host/tallow-pack ] || [ ! -f "$installer" ]; then
    echo "  skipped: needs build/host/tallow-pack, $installer and $stub"
    return 0
  fi
  rm -rf "$dir"
  mkdir -p "$dir/random" "$dir/text"
  for ((i = 0; i < files; i++)); do
    head -c $((kib * 1024)) /dev/urandom >"$dir/random/file$i.bin"
  done
  local sources=()
  mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.md' '*.ini' '*.txt' | sort)
  for ((i = 0; i < files; i++)); do
    cp "${sources[i % ${#sources[@]}]}" "$dir/text/file$i.txt"
  done

  local set setup tgz compression
  for set in random text; do
    cp "$installer" "$dir/$set/tallow.exe"
    tar -C "$dir/$set" -cf - . | gzip -6 >"$dir/$set.tar.gz"
    tgz=$(stat -c %s "$dir/$set.tar.gz")
    for compression in mszip none; do
      build/host/tallow-pack --stub "$stub" --compression $compression -o "$dir/$set.exe" \
        "$dir/$set" || return 1
      setup=$(stat -c %s "$dir/$set.exe")
      awk -v set="$set" -v c="$compression" -v s="$setup" -v t="$tgz" -v d="$(du -sb "$dir/$set" | cut -f1)" \
        'BEGIN { printf "  %-6s files (%d bytes): setup.exe (%s) %d bytes, .tar.gz %d bytes, ratio %.3f\n", set, d, c, s, t, s / t }'
    done
  done
  rm -rf "$dir"
}
