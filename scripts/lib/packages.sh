# Sourced by the scripts in scripts/: makes sure the Debian packages the build and the tests
# need are installed, installing only the missing ones.

# Everything the builds, the Wine runs and the tests use on a Debian 12 machine.
TALLOW_PACKAGES=(
  cmake ninja-build g++                      # host build
  g++-mingw-w64-x86-64 g++-mingw-w64-i686    # the two Windows builds
  libgtest-dev googletest                    # GoogleTest: host library, source for Windows
  wine wine64                                # runs the win64 build (never wine32: see README)
  xvfb xauth                                 # an X server for Wine's windows (xvfb-run)
  mscompress imagemagick fonts-dejavu-core   # test fixtures: SZDD files, screenshots, fonts
  clang libclang-rt-14-dev                   # fuzz targets: clang and its libFuzzer runtime
  libgcab-dev gcab pkg-config cabextract     # setup.exe: the packer's cabinet writer, checks
  osslsigncode openssl                       # setup.exe: signing, and the tests' certificates
)

# ensure_packages [package...]: installs whichever of the packages (default: all of the list
# above) dpkg does not report as installed. apt-get runs only when something is missing.
ensure_packages() {
  local wanted=("$@") missing=() p
  [ ${#wanted[@]} -gt 0 ] || wanted=("${TALLOW_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then
      sudo=(sudo)
    else
      echo "error: not root and no sudo; please install: ${missing[*]}" >&2
      return 1
    fi
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# Wine as the project uses it: the 64-bit loader called directly, quiet, without the .NET
# and HTML engines that would be offered for download when a prefix is made, and without the
# menu builder, which copies every Start Menu shortcut into the Linux desktop's menus and lives
# on holding the output of whatever started it.
WINE=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
