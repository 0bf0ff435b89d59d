#include "bench/Rush.h"

#include "engine/core/Engine.h"

namespace bench {

Rush::Rush(engine::testing::Harness& h, const std::string& scene) : h_(h) {
  h.Load(scene);
  BattleMain* battle = nullptr;
  h.StepUntil([&] {
    battle = engine::FindObjectOfType<BattleMain>();
    return battle && battle->StageStatus == STAGE_STATUS::PLAYER_TURN;
  });
  if (!battle || battle->StageStatus != STAGE_STATUS::PLAYER_TURN) return;
  battle_ = battle;
  battle->PlayerStatus = P_TURN::PLAYER_OUHUKU;
  battle->piyo_flg = true;
  battle->PlayerRStatus = PlayerRush_Status::P_RUSH_SWIPE;
  battle->EnemyCaputureSet();
  h.Press({0, 0, 0});
  h.Step();
  for (int i = 0; i < 60; ++i) Frame();  // fill the trail ring
}

void Rush::Stroke() {
  x_ = x_ > 0 ? -70.0f : 70.0f;  // alternate strokes: one slap a frame
  h_.Move({x_, 0, 0});
  battle_->EnemyHitPoint = 1e6f;
  if (battle_->GageAnime->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.9f)
    battle_->GageAnime->Play("RushTurn", 0, 0);
}

void Rush::Frame() {
  Stroke();
  h_.Step();
}

}  // namespace bench
