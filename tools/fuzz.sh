#!/usr/bin/env bash
# The fuzz campaign: builds the libFuzzer targets with clang (ASan + UBSan) and runs every
# target for SECONDS seconds each (default 600), JOBS targets at a time (default 6), each on one
# core, starting from its seed corpus (fuzz/corpus/<target>/). The JSON targets take inputs of up
# to 256 KB (a document only breaks a reader when it is deep, and so long), the others 4 KB;
# seeds longer than the limit would be cut short. Prints executions, coverage
# (libFuzzer's cov and ft), corpus size and findings per target; crashing inputs are kept in
# BUILD/fuzz-findings/<target>/. Exits non-zero when a target found something.
#
#   taskset -c 4-14 bash tools/fuzz.sh 600 6     the long campaign (11 targets x 10 minutes)
#   FUZZ_TARGETS="csv feed" bash tools/fuzz.sh 60
#   bash tools/fuzz.sh report 600                the table of a finished campaign again
# FUZZ_BUILD_JOBS sets the build's parallelism (default JOBS), FUZZ_BUILD_DIR the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
report_only=0
if [ "${1:-}" = report ]; then report_only=1; shift; fi
seconds=${1:-600}
jobs=${2:-6}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=${FUZZ_TARGETS:-"json settings xplayerprefs feed payment ad_config story csv input_script picture cloud_protocol"}
out="$build/fuzz-campaign-${seconds}s"

report() {
  local status=0 t log execs last cov ft corp found
  printf '%-14s %12s %8s %8s %8s %s\n' target executions cov ft corpus findings
  for t in $targets; do
    log="$out/$t.log"
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || echo '?')
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo '?')
    ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo '?')
    corp=$(echo "$last" | grep -o 'corp: [0-9]*' | grep -o '[0-9]*' || echo '?')
    found=$(find "$build/fuzz-findings/$t" -type f 2>/dev/null | wc -l)
    if grep -qE '^==[0-9]+==ERROR|runtime error:|^SUMMARY' "$log"; then found=$((found > 0 ? found : 1)); fi
    [ "$found" -gt 0 ] && status=1
    printf '%-14s %12s %8s %8s %8s %s\n' "$t" "$execs" "$cov" "$ft" "$corp" "$found"
  done
  return $status
}
if [ $report_only = 1 ]; then
  report
  exit
fi

# Optimised with line tables only: the build stays short and the reports name their lines.
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz \
  -DCMAKE_C_FLAGS_FUZZ="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" \
  -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-$jobs}" --target fuzz_all

rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1 seconds=$2 build=$3 out=$4
  local work="$out/$t" findings="$build/fuzz-findings/$t" max_len=4096
  case $t in json | settings | xplayerprefs | feed | payment | ad_config) max_len=262144 ;; esac
  mkdir -p "$work" "$findings"
  cp fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  "$build/fuzz/fuzz_$t" "$work" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$out/$t.log" 2>&1 || true
}
export -f run_one
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$out"
report
