// The busiest frame of a duel: the rush, with a stroke (a slap and a new trail piece) every
// frame and the trail ring full, updated headless without drawing.
#include <benchmark/benchmark.h>

#include "battle/BattleMain.h"
#include "core/StartUp.h"
#include "engine/testing/Harness.h"
#include "scenes/Scenes.h"

namespace {

void BM_BattleRushFrame(benchmark::State& state) {
  scenes::RegisterAll();
  engine::testing::Harness h;
  h.Load("GameMainS5");
  BattleMain* battle = nullptr;
  h.StepUntil([&] {
    battle = engine::FindObjectOfType<BattleMain>();
    return battle && battle->StageStatus == STAGE_STATUS::PLAYER_TURN;
  });
  if (!battle || battle->StageStatus != STAGE_STATUS::PLAYER_TURN) {
    state.SkipWithError("the battle did not reach the heroine's turn");
    return;
  }
  battle->PlayerStatus = P_TURN::PLAYER_OUHUKU;
  battle->piyo_flg = true;
  battle->PlayerRStatus = PlayerRush_Status::P_RUSH_SWIPE;
  battle->EnemyCaputureSet();
  h.Press({0, 0, 0});
  h.Step();
  float x = 0;
  auto stroke = [&] {
    x = x > 0 ? -70.0f : 70.0f;  // alternate strokes: one slap a frame
    h.Move({x, 0, 0});
    battle->EnemyHitPoint = 1e6f;
    if (battle->GageAnime->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.9f)
      battle->GageAnime->Play("RushTurn", 0, 0);
  };
  for (int i = 0; i < 60; ++i) {  // fill the trail ring
    stroke();
    h.Step();
  }
  for (auto _ : state) {
    stroke();
    h.Step();
  }
  state.counters["slaps"] = battle->BintaContinuousCount;
  state.counters["objects"] = static_cast<double>(h.engine().objects().size());
}
BENCHMARK(BM_BattleRushFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
