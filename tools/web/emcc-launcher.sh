#!/usr/bin/env bash
# emcc-launcher.sh COMPILER ARGS...: the compiler launcher of the web library builds.
# A plain compile (-c) runs emscripten's clang directly with the flags emcc would give it
# (`emcc --cflags`, worked out once by build-deps.sh), which spares the Python start of emcc on
# each of the thousands of compiles and configure checks. Anything else, and any compile with an
# option that changes emcc's settings (-s..., exceptions, LTO, debug info...), goes to emcc itself.
#   VELMORA_WEB_CLANG, VELMORA_WEB_CLANGXX  emscripten's clang and clang++
#   VELMORA_WEB_CFLAGS_FILE                 emcc's flags for clang, one a line
#   VELMORA_WEB_THREADS=1                   the flags were worked out with -pthread
set -euo pipefail
compiler="$1"
shift
case "${compiler##*/}" in
  emcc) clang="${VELMORA_WEB_CLANG:-}" ;;
  em++) clang="${VELMORA_WEB_CLANGXX:-}" ;;
  *) exec "$compiler" "$@" ;;
esac
[ -n "$clang" ] && [ -f "${VELMORA_WEB_CFLAGS_FILE:-}" ] || exec "$compiler" "$@"
compile=0
for arg in "$@"; do
  case "$arg" in
    -c) compile=1 ;;
    -s* | --* | -g* | -O[!0-3sz]* | -flto* | -f*exceptions | -fsanitize* | -frtti | -fno-rtti | -f*diagnostics-color* | \
      -msse* | -mssse3 | -mavx* | -mfpu=* | -mllvm | -jsD* | -r | -emit-llvm | -E | -x | @* | *.s | *.S)
      exec "$compiler" "$@" ;;
    -pthread) [ "${VELMORA_WEB_THREADS:-0}" = 1 ] || exec "$compiler" "$@" ;;
  esac
done
[ "$compile" = 1 ] || exec "$compiler" "$@"
mapfile -t flags <"$VELMORA_WEB_CFLAGS_FILE"
exec "$clang" "${flags[@]}" "$@"
