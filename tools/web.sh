#!/usr/bin/env bash
# The game in the browser:
#   bash tools/web.sh          builds the page (the game's plain build and its build with
#                              WebAssembly SIMD, in build-web/simd/) into build-web/site/ and serves it on
#                              http://127.0.0.1:8080/ (Ctrl+C stops the server)
#   bash tools/web.sh build    only builds it
#   bash tools/web.sh bench    builds it and the benchmarks' page (build-web/bench-site/, for
#                              tests/web/bench.js)
# VELMORA_WEB_BUILD (default build-web) is the build tree, VELMORA_WEB_PORT (default 8080) the
# port, VELMORA_WEB_JOBS (default 8) the parallel compiles. The web libraries come from
# tools/web/build-deps.sh (built once, then cached; see tools/web/README.md).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMORA_WEB_BUILD:-$ROOT/build-web}"
PORT="${VELMORA_WEB_PORT:-8080}"
JOBS="${VELMORA_WEB_JOBS:-8}"
MODE="${1:-serve}"
case "$MODE" in
  serve | build | bench) ;;
  *) echo "usage: bash tools/web.sh [build|bench]" >&2; exit 2 ;;
esac

PREFIX="$(bash "$ROOT/tools/web/build-deps.sh")"
# shellcheck source=/dev/null
. "$PREFIX/../env.sh"
LAUNCHER=()
if command -v ccache >/dev/null; then
  LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# configure TREE ARGS...: configured again when the web libraries changed (another prefix) or
# the tree is new.
configure() {
  local tree=$1
  shift
  if [ ! -f "$tree/build.ninja" ] || ! grep -qF "CMAKE_PREFIX_PATH:PATH=$PREFIX" "$tree/CMakeCache.txt"; then
    mkdir -p "$tree"
    emcmake cmake -S "$ROOT" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -C "$PREFIX/share/velmora-web/prefix.cmake" "${LAUNCHER[@]}" "$@" >"$tree.configure.log" 2>&1 ||
      { cat "$tree.configure.log" >&2; exit 1; }
  fi
}
# Two builds of the game, the page choosing at load (web/build.js): the plain one, and one with
# WebAssembly SIMD in the tree's simd/ folder, on the same web libraries and the plain tree's
# page files (the fonts and sounds, made once). The plain tree lays out the page with both.
configure "$BUILD"
configure "$BUILD/simd" -DVELMORA_WEB_SIMD=ON "-DVELMORA_WEB_PLAIN_TREE=$BUILD"
SIMD_TARGETS=(velmora)
[ "$MODE" = bench ] && SIMD_TARGETS+=(velmora_bench_page)
cmake --build "$BUILD" -j "$JOBS" --target velmora_page_files
cmake --build "$BUILD/simd" -j "$JOBS" --target "${SIMD_TARGETS[@]}"
cmake --build "$BUILD" -j "$JOBS"
echo "web: the page is in $BUILD/site/"
[ "$MODE" = build ] && exit 0
if [ "$MODE" = bench ]; then
  cmake --build "$BUILD" -j "$JOBS" --target velmora_bench_site
  echo "web: the benchmarks' page is in $BUILD/bench-site/"
  exit 0
fi
exec node "$ROOT/tools/web/serve.js" "$BUILD/site" "$PORT"
