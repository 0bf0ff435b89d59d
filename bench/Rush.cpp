/*
 * Steps a duel scene to the player's turn, starts the rush with the pointer held down, then moves
 * that pointer before each engine step.
 */
#include "bench/Rush.h"

#include "bench/RushHold.h"
#include "engine/core/Engine.h"

namespace bench {

Rush::Rush(engine::testing::Harness& h, const std::string& scene) : h_(h) {
  h.Load(scene);
  BattleMain* battle = nullptr;
  h.StepUntil([&] {
    battle = engine::FindObjectOfType<BattleMain>();
    return battle && battle->StageStatus == STAGE_STATUS::PLAYER_TURN;
  });
  // Without the turn battle_ stays null, so callers must check ok() before Frame().
  if (!battle || battle->StageStatus != STAGE_STATUS::PLAYER_TURN) return;
  battle_ = battle;
  StartRush(*battle);
  h.Press({0, 0, 0});
  h.Step();
  for (int i = 0; i < 60; ++i) Frame();  // fill the trail ring
}

void Rush::Stroke() { h_.Move(NextStroke(*battle_, x_)); }

void Rush::Frame() {
  Stroke();
  h_.Step();
}

}  // namespace bench
