#!/usr/bin/env bash
# The long network-fault campaign: every fault of tests/reliability_net through every caller
# (the engine's HTTP layer, the advert settings, the panel's pictures, the cloud client and the
# whole game headless), repeated ROUNDS times (default 20) in the sanitizer build, on cores 4-14
# when taskset is there. Prints the rounds run and the failures; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-20}
pin=()
command -v taskset >/dev/null && pin=(taskset -c 4-14)
cmake -S . -B build-san -G Ninja -DVELMORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON >/dev/null
"${pin[@]}" cmake --build build-san -j 6 --target reliability_net_tests velmora
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for ((i = 1; i <= rounds; i++)); do
  if ! "${pin[@]}" build-san/tests/reliability_net/reliability_net_tests --gtest_brief=1 >"build-san/net-faults-$i.log" 2>&1; then
    failed=$((failed + 1))
    echo "round $i failed: build-san/net-faults-$i.log"
  fi
done
echo "network faults: $((rounds - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
