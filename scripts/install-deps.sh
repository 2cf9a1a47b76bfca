#!/usr/bin/env bash
# Installs every Debian package the project builds, tests, fuzzes or benchmarks
# with, when it is missing. Safe to run again: it does nothing when all is there.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config make
  clang libclang-rt-dev
  googletest libgtest-dev libbenchmark-dev
  libsdl1.2-dev libsdl-mixer1.2-dev libvorbisidec-dev
  liblzo2-dev libucl-dev zlib1g-dev
  xvfb xauth libgl1-mesa-dri python3
  # xdpyinfo (does a display answer?) and xmessage (the desktop player's
  # error window); both optional at run time.
  x11-utils
  # Xlib: the players hold the display open while SDL starts.
  libx11-dev
  # XTEST: the input-flood tests press keys and move the pointer as a
  # person would, at a rate no person could.
  libxtst-dev
  # Reference interpreters the script benchmarks compare against.
  lua5.4 tcc
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
