#!/usr/bin/env bash
# The long fuzz campaign: builds the libFuzzer targets with clang (ASan + UBSan) and runs every
# target for SECONDS seconds of CPU each (default 600), JOBS targets at a time (default 6), over
# its seed corpus. Prints executions, coverage (cov/ft) and findings per target; crashing
# inputs are kept in build-fuzz/fuzz-findings/<target>/. Exits non-zero when a target found one.
#
#   bash tools/fuzz.sh [SECONDS] [JOBS]         e.g. taskset -c 4-14 bash tools/fuzz.sh 600 6
#   FUZZ_TARGETS="csv feed" bash tools/fuzz.sh 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${2:-6}
build=${FUZZ_BUILD_DIR:-build-fuzz}
targets=${FUZZ_TARGETS:-"settings xplayerprefs feed payment ad_config story csv input_script"}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all

out="$build/fuzz-campaign"
rm -rf "$out"
mkdir -p "$out"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1 seconds=$2 build=$3 out=$4
  local work="$out/$t" findings="$build/fuzz-findings/$t"
  mkdir -p "$work" "$findings"
  cp fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  "$build/fuzz/fuzz_$t" "$work" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$out/$t.log" 2>&1 || true
}
export -f run_one
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$out"

status=0
printf '%-14s %12s %8s %8s %8s %s\n' target executions cov ft corpus findings
for t in $targets; do
  log="$out/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || echo '?')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || echo '?')
  corp=$(echo "$last" | grep -o 'corp: [0-9]*' | grep -o '[0-9]*' || echo '?')
  found=$(find "$build/fuzz-findings/$t" -type f | wc -l)
  if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY' "$log"; then found=$((found > 0 ? found : 1)); fi
  [ "$found" -gt 0 ] && status=1
  printf '%-14s %12s %8s %8s %8s %s\n' "$t" "$execs" "$cov" "$ft" "$corp" "$found"
done
exit $status
