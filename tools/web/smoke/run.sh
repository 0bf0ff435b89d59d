#!/usr/bin/env bash
# Builds the web libraries (or finds them in the cache), builds the smoke test against them
# with emcmake, runs it under node and prints the sizes of what it built.
#   bash tools/web/smoke/run.sh [--threads]
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../../.." && pwd)"
BUILD="${VELMORA_WEB_SMOKE_BUILD:-$ROOT/build-web/smoke}"

mkdir -p "$(dirname "$BUILD")"
PREFIX="$(bash "$HERE/../build-deps.sh" "$@")"
# shellcheck source=/dev/null
. "$PREFIX/../env.sh"

emcmake cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -C "$PREFIX/share/velmora-web/prefix.cmake" >"$BUILD.configure.log" 2>&1 ||
  { cat "$BUILD.configure.log" >&2; exit 1; }
cmake --build "$BUILD" >&2

echo "smoke: running under node" >&2
(cd "$BUILD" && node --no-experimental-fetch velmora_web_smoke.js)

for f in "$BUILD"/velmora_web_smoke.{wasm,js,data}; do
  printf 'smoke: %-24s %9d bytes, %9d gzipped\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9 -c "$f" | wc -c)" >&2
done
