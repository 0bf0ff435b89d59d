#pragma once
// Holding a duel's rush (see Rush.h): the steps shared by the benchmarks that hold it. The page's
// benchmark holds it from inside the game with the flag --hold-rush (a kept object that strokes
// through the engine's input, as the autoplay bot does).
#include "battle/BattleMain.h"
#include "engine/core/Math.h"

namespace bench {

/// Starts the heroine's rush in a duel that is in her turn.
void StartRush(BattleMain& battle);
/// Keeps the rush going for one more frame (the rival's hit points topped up, the rush gauge
/// turned back before it runs out) and returns where the held pointer strokes to: alternately
/// left and right of the last stroke `x`, one slap a frame.
engine::Vector3 NextStroke(BattleMain& battle, float& x);
/// Registers --hold-rush: in the first duel scene that reaches the heroine's turn, the rush is
/// started and held for the rest of the run; once it has settled, its frames are measured and
/// reported on the standard output (lines starting "bench: "). And --report-held-rush: the run's
/// frame report covers only the held rush, from its settled frames on.
void RegisterRushHold();

}  // namespace bench
