#pragma once
// The game state that crosses scenes: stage, next story scene, language, score, debug switches
// and the tuning panel's per-stage fighter tables. Lives on the persistent "PublicValue" object.
#include <array>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

/// Display languages; 0 to 5 are also the text-table columns and the values of AppLanguage.
enum class LanguageNo : int {
  Japanese = 0,
  English = 1,
  Chinese_T = 2,
  Chinese_S = 3,
  Korean = 4,
  French = 5,
  Other = 6
};

/// The global state component.
class PublicValeSc : public engine::Component {
 public:
  using Stages = std::array<float, 5>;
  int StageCount = 0;
  int Win_Character = 0;
  Stages PlayerHP{}, PlayerIconValue{}, PlayerAttackPower{}, PlayerCriticalAdd{}, PlayerTurnSpeed{};
  Stages EnemyHP{}, EnemyIconValue{}, EnemyAttackPower{}, EnemyCriticalAdd{}, EnemyAttackValue{}, EnemyEscape{},
      EnemyReverse{}, EnemyMissReverse{}, EnemyFake{}, EnemyCritical{}, EnemyDubble{}, EnemyTurnSpeed{};
  Stages limitAttackPow{}, PiyoDamage{};
  int FirstTime = 0;
  bool DebugOn = false;
  int DemoNo = 0;
  int ScenarioCount = 0;
  engine::Ref<engine::GameObject> ScenarioObject;
  int Score = 0;
  int LossScore = 0;
  std::array<bool, 5> DebugStage{};
  int AppLanguage = 0;
  bool DebugTextOn = false;
  int SaveLanguage = 0;

  /// The text column for AppLanguage: a value outside 0 to 5 reads as English.
  [[nodiscard]] int LanguageColumn() const { return AppLanguage >= 0 && AppLanguage <= 5 ? AppLanguage : 1; }
  /// Every field by its name, for the runner's final trace line.
  [[nodiscard]] nlohmann::ordered_json ToJson() const;
};
