#pragma once
// The hidden tuning panel of the logo screen: holding a finger on the screen for 201 frames in
// all opens a canvas of rows with up and down buttons that edit the per-stage fighter tables of
// the global state and the debug switch. On the first run it fills the tables from the fighter
// templates.
#include <array>
#include <string>
#include <vector>

#include "core/PublicValeSc.h"
#include "engine/core/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/LogoSc.h"

/// The tuning panel's component (on the logo screen's object).
class HelpSc : public engine::Component {
 public:
  /// Value labels by row index (at least 19; label 11 is not written).
  static constexpr int kLabels = 19;
  /// Held frames that open the panel.
  static constexpr int kOpenFrames = 201;

  engine::Ref<LogoSc> ls;
  engine::Ref<engine::GameObject> Can;
  std::vector<engine::Ref<engine::Text>> P_HP_Text;
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<engine::EventSystem> ev;
  /// Template of the player fighter.
  std::string Pl_O;
  /// Templates of the rival fighter of each stage.
  std::array<std::string, 5> En_O;
  int status = 0;
  int rep = 0;
  int TapCount = 0;
  int count = 0;
  int StageNo = 0;
  int EditStage = 0;
  int LR_Check = 0;
  engine::Vector3 mPos, Dpos;

  /// Reads the fighters' numbers into the tables; set by the scene that knows the fighter
  /// components (FillFrom<PlayerParamator, EnemyParamator>). Null: the tables stay unfilled.
  void (*FillTables)(HelpSc& panel) = nullptr;

  void Start() override;
  void Update() override;
  /// Writes every value label from the current values.
  void DrawScreen();

  /// Fills the per-stage tables from copies of the fighter templates.
  template <class PlayerP, class EnemyP>
  static void FillFrom(HelpSc& panel);

 private:
  void Act();
  void Step(const std::string& tag, bool up);
};

template <class PlayerP, class EnemyP>
void HelpSc::FillFrom(HelpSc& panel) {
  PublicValeSc& v = *panel.Pvc;
  if (engine::GameObject* copy = engine::Instantiate(panel.Pl_O)) {
    if (const auto* p = copy->template GetComponent<PlayerP>())
      for (int i = 0; i < 5; ++i) {
        v.PlayerHP[i] = p->Player_HP;
        v.PlayerIconValue[i] = p->HpIconAv;
        v.PlayerAttackPower[i] = p->Player_Power;
        v.PlayerCriticalAdd[i] = p->Player_CriticalAdd;
        v.PlayerTurnSpeed[i] = 1;
        v.limitAttackPow[i] = 10;
        v.PiyoDamage[i] = 200;
      }
    engine::Destroy(copy);
  }
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* copy = engine::Instantiate(panel.En_O[static_cast<size_t>(i)]);
    if (!copy) continue;
    if (const auto* e = copy->template GetComponent<EnemyP>()) {
      v.EnemyHP[i] = e->Enemy_MAX_HP;
      v.EnemyIconValue[i] = e->HpIconAv;
      v.EnemyAttackPower[i] = e->Enemy_Power;
      v.EnemyCriticalAdd[i] = e->Enemy_CriticalAdd;
      v.EnemyAttackValue[i] = e->Enemy_AttackValue;
      v.EnemyEscape[i] = e->Enemy_Escape;
      v.EnemyReverse[i] = e->Enemy_ReverseValue;
      v.EnemyMissReverse[i] = e->Enemy_MissReverseValue;
      v.EnemyFake[i] = e->Enemy_Fake;
      v.EnemyCritical[i] = e->Enemy_Critical;
      v.EnemyDubble[i] = e->Enemy_Double;
      v.EnemyTurnSpeed[i] = 1;
    }
    engine::Destroy(copy);
  }
}
