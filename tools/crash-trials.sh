#!/usr/bin/env bash
# The long reliability campaigns (the test command runs short versions of both):
#  1. crash trials: a saving game killed with SIGKILL at random moments, 1,000 times by default;
#     after every kill a restart must read the settings store and the preference file (with its
#     backup) back whole, as the generation held before or the one being written;
#  2. the soak: the autoplay journey 50 times in one process under AddressSanitizer and
#     LeakSanitizer: no leak, the same live objects at every staff roll, a heap that stops growing.
# Usage: bash tools/crash-trials.sh [TRIALS [JOURNEYS]]
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-1000}
journeys=${2:-50}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF >/dev/null
cmake --build build -j "$jobs" --target velmora-crash-trials
echo "== crash trials: $trials =="
build/velmora-crash-trials --trials "$trials" --seed "${VELMORA_CRASH_SEED:-1}"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF >/dev/null
cmake --build build-san -j "$jobs" --target reliability_soak_tests
echo "== soak: $journeys journeys under ASan + LSan =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  VELMORA_SOAK_JOURNEYS="$journeys" build-san/tests/reliability/reliability_soak_tests
