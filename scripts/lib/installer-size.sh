# Sourced by scripts/test and scripts/bench: the size limit of the shipped installer, the
# stripped i686 tallow.exe (the build links it stripped).
TALLOW_SIZE_LIMIT=65536

# check_installer_size <exe>: prints the file's size against the limit; fails when the file is
# missing or larger than the limit.
check_installer_size() {
  local exe=$1 size
  if [ ! -f "$exe" ]; then
    echo "$exe: missing"
    return 1
  fi
  size=$(stat -c %s "$exe")
  echo "$exe: $size bytes, limit $TALLOW_SIZE_LIMIT"
  [ "$size" -le "$TALLOW_SIZE_LIMIT" ]
}
