# Sourced by scripts/test and scripts/bench: the size limit of the shipped installer, the
# stripped i686 tallow.exe (the build links it stripped).
TALLOW_SIZE_LIMIT=65536
# The stub that setup.exe begins with, the stripped i686 tallow-stub.exe.
TALLOW_STUB_SIZE_LIMIT=16384

# check_installer_size <exe> [limit]: prints the file's size against the limit (by default the
# installer's); fails when the file is missing or larger than the limit.
check_installer_size() {
  local exe=$1 limit=${2:-$TALLOW_SIZE_LIMIT} size
  if [ ! -f "$exe" ]; then
    echo "$exe: missing"
    return 1
  fi
  size=$(stat -c %s "$exe")
  echo "$exe: $size bytes, limit $limit"
  [ "$size" -le "$limit" ]
}
