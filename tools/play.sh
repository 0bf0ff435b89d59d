#!/usr/bin/env bash
# Builds Velmora and plays it: in a window when a display is there, else headless.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/velmora "$@"
else
  echo "play: no display found; the bot plays the game headless instead, up to the staff roll"
  exec ./build/velmora --headless --autoplay --until-scene StaffRoll --summary "$@"
fi
