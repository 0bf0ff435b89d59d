/*
 * Writes the global state as one JSON object for tracing. Keys come out in the order they are
 * assigned here, since ordered_json keeps insertion order, so moving a line changes the output.
 */
#include "core/PublicValeSc.h"

nlohmann::ordered_json PublicValeSc::ToJson() const {
  nlohmann::ordered_json j;
  j["StageCount"] = StageCount;
  j["Win_Character"] = Win_Character;
  // Each entry pairs a key with a pointer, so the tables are not copied. The first entry spells
  // out std::pair to let the list's type be deduced; the others convert to it.
  auto arrays = {std::pair{"PlayerHP", &PlayerHP},
                 {"PlayerIconValue", &PlayerIconValue},
                 {"PlayerAttackPower", &PlayerAttackPower},
                 {"PlayerCriticalAdd", &PlayerCriticalAdd},
                 {"PlayerTurnSpeed", &PlayerTurnSpeed},
                 {"EnemyHP", &EnemyHP},
                 {"EnemyIconValue", &EnemyIconValue},
                 {"EnemyAttackPower", &EnemyAttackPower},
                 {"EnemyCriticalAdd", &EnemyCriticalAdd},
                 {"EnemyAttackValue", &EnemyAttackValue},
                 {"EnemyEscape", &EnemyEscape},
                 {"EnemyReverse", &EnemyReverse},
                 {"EnemyMissReverse", &EnemyMissReverse},
                 {"EnemyFake", &EnemyFake},
                 {"EnemyCritical", &EnemyCritical},
                 {"EnemyDubble", &EnemyDubble},
                 {"EnemyTurnSpeed", &EnemyTurnSpeed},
                 {"limitAttackPow", &limitAttackPow},
                 {"PiyoDamage", &PiyoDamage}};
  for (auto& [name, arr] : arrays) j[name] = *arr;
  j["FirstTime"] = FirstTime;
  j["DebugOn"] = DebugOn;
  j["DemoNo"] = DemoNo;
  j["ScenarioCount"] = ScenarioCount;
  // An unset reference is written as null, which avoids reading a name through it.
  j["ScenarioObject"] = ScenarioObject ? nlohmann::ordered_json(ScenarioObject->name) : nlohmann::ordered_json();
  j["Score"] = Score;
  j["LossScore"] = LossScore;
  j["DebugStage"] = DebugStage;
  j["AppLanguage"] = AppLanguage;
  j["DebugTextOn"] = DebugTextOn;
  j["SaveLanguage"] = SaveLanguage;
  return j;
}
