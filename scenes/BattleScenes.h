#pragma once
// The five battle scenes "GameMainS1" ... "GameMainS5" and their templates.
#include <functional>

#include "engine/core/GameObject.h"

class BattleMain;

namespace scenes {

/// Number of duels.
inline constexpr int kBattleStages = 5;
/// Makes the battle component on the battle object (tests put a stand-in there).
using BattleMaker = std::function<BattleMain*(engine::GameObject*)>;

/// Registers the battle scenes.
void RegisterBattleScenes();
/// Registers the fighters, backgrounds, trail and decorative templates.
void RegisterBattleTemplates();
/// Registers the fighter gallery scene and its --gallery switch (for looking at every pose).
void RegisterFighterGallery();
/// Builds the battle scene of a stage (0 to 4) with the battle component the maker adds.
void BuildBattleScene(int stage, const BattleMaker& makeBattle);

}  // namespace scenes
