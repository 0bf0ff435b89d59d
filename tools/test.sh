#!/usr/bin/env bash
# Builds Velmora and runs every test: first a plain build, then again under
# AddressSanitizer and UndefinedBehaviorSanitizer. Prints ctest's summary for each. The plain
# build also makes the Debian package, which tools/check-package.sh checks. Then the page is
# built for WebAssembly (tools/web.sh build) and its tests run in headless chromium (tests/web).
# Last, the fuzz targets are built with clang (ASan + UBSan) and each runs a few seconds over its
# corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DVELMORA_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== plain build =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== Debian package (cpack -G DEB, then its contents and the unpacked game) =="
rm -rf build/package
(cd build && cpack -G DEB | tail -1)
bash tools/check-package.sh build
echo "== sanitizer build (ASan + UBSan) =="
# intercept_tls_get_addr=0: the leak checker's own record of the thread-local blocks of the
# libraries opened at run time can hold a bogus block (seen in a headless share run: a block from
# 0x263a, 32 GB long), whose scan at exit faults in the checker itself; with it off, leaks are
# still looked for everywhere but in those libraries' thread-local blocks.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_suite build-san -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
echo "== the page (WebAssembly) in headless chromium =="
bash tools/web.sh build
(cd tests/web && npm ci --no-audit --no-fund --prefer-offline --loglevel=error)
node tests/web/run.js
echo "== fuzz targets (clang, ASan + UBSan, a few seconds each) =="
FUZZ_BUILD_JOBS="$jobs" bash tools/fuzz.sh 5 "$(( jobs < 6 ? jobs : 6 ))"
