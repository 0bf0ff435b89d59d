#pragma once
// The busiest stretch of a duel, held for as long as a benchmark wants it: the heroine's rush,
// a stroke (a slap and a new trail piece) every frame, the trail ring full, the rival never
// falling (its hit points topped up) and the rush gauge turned back before it runs out.
#include <string>

#include "battle/BattleMain.h"
#include "engine/testing/Harness.h"

namespace bench {

class Rush {
 public:
  /// Loads the duel scene, waits for the heroine's turn and starts the rush; ok() tells
  /// whether it got there.
  Rush(engine::testing::Harness& harness, const std::string& scene = "GameMainS5");
  [[nodiscard]] bool ok() const { return battle_ != nullptr; }
  /// Feeds this frame's stroke (call before each step).
  void Stroke();
  /// One frame of the rush: the stroke and the step.
  void Frame();
  [[nodiscard]] BattleMain& battle() { return *battle_; }

 private:
  engine::testing::Harness& h_;
  BattleMain* battle_ = nullptr;
  float x_ = 0;
};

}  // namespace bench
