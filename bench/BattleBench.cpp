// The busiest frame of a duel: the rush, with a stroke (a slap and a new trail piece) every
// frame and the trail ring full, updated headless without drawing.
#include <benchmark/benchmark.h>

#include "bench/Rush.h"
#include "scenes/Scenes.h"

namespace {

void BM_BattleRushFrame(benchmark::State& state) {
  scenes::RegisterAll();
  engine::testing::Harness h;
  bench::Rush rush(h);
  if (!rush.ok()) {
    state.SkipWithError("the battle did not reach the heroine's turn");
    return;
  }
  for (auto _ : state) rush.Frame();
  state.counters["slaps"] = rush.battle().BintaContinuousCount;
  state.counters["objects"] = static_cast<double>(h.engine().objects().size());
}
BENCHMARK(BM_BattleRushFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
