#!/usr/bin/env bash
# Installs every Debian package Velmora needs to build, play and test.
# Idempotent: when everything is already there it prints nothing and exits.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  fonts-noto-cjk fontconfig libfontconfig-dev libfreetype-dev
  nlohmann-json3-dev libcurl4-openssl-dev libpcre2-dev libssl-dev zlib1g-dev
  libsqlite3-dev
  postgresql libpqxx-dev libboost-dev openssl curl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool xdg-utils
  dpkg-dev help2man man-db lintian desktop-file-utils appstream
  clang-14 libclang-rt-14-dev
  nodejs chromium python3-fonttools vorbis-tools binaryen
)
# npm installs the browser tests' driver (tests/web); a node from elsewhere may carry its own npm.
command -v npm >/dev/null || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
