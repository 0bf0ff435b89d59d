#pragma once
// The fighters' tuning data (assets/battle/fighters.json): the heroine's numbers, and per stage
// the rival's numbers and looks. Values outside their ranges are logged and brought into range.
#include <array>
#include <string>

#include "battle/Fighters.h"
#include "engine/core/Math.h"

/// How a rival looks and moves, besides its numbers.
struct RivalLook {
  std::string nameKey, titleKey;
  engine::Color hair = engine::Color::white(), dress = engine::Color::white(), background = engine::Color::white();
  /// Factor on the speed of every motion of the rival.
  float motionSpeed = 1;
};

/// The tuning of all fighters.
struct FighterTuning {
  PlayerNumbers heroine;
  std::array<EnemyNumbers, 5> rivals;
  std::array<RivalLook, 5> looks;

  /// The tuning of the game's data file, read once (defaults where it is missing or damaged).
  [[nodiscard]] static const FighterTuning& Get();
  /// Reads a tuning document; missing values keep their defaults.
  [[nodiscard]] static FighterTuning FromJsonText(const std::string& text);
};
