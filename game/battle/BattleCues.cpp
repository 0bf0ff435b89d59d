#include "battle/BattleCues.h"

#include <algorithm>

using engine::Animator;

namespace {

bool IsOneOf(const std::string& state, const std::vector<AnimationBase>& motions) {
  return std::any_of(motions.begin(), motions.end(),
                     [&](const AnimationBase& m) { return !state.empty() && m.StateName() == state; });
}

}  // namespace

bool BlowMarks::Seen::Started(const Animator* a) {
  if (!a) return false;
  auto info = a->GetCurrentAnimatorStateInfo(0);
  // A new state, or the same one played again from its start.
  bool started = info.name != state || info.normalizedTime < time;
  state = info.name;
  time = info.normalizedTime;
  return started;
}

void BlowMarks::Show(const char* state) {
  if (!Marks) return;
  Marks->Play(state, 0, 0);
  Marks->Evaluate();
}

void BlowMarks::LateUpdate() {
  BattleMain* b = Battle.get();
  if (!b || !b->PlayerPara || !b->EnemyPara) return;
  bool heroineStarted = heroine_.Started(b->PlayerAnimator.get());
  bool rivalStarted = rival_.Started(b->EnemyAnimator.get());
  // The battle plays her damage motions exactly when a blow lands on her, in either turn.
  if (heroineStarted && heroine_.state == b->PlayerPara->DamageC_A_n.StateName()) {
    Show("LandedCritical");
    return;
  }
  if (heroineStarted && heroine_.state == b->PlayerPara->Damage_A_n.StateName()) {
    Show("Landed");
    return;
  }
  if (!rivalStarted) return;
  // A blocked strike makes the rival miss, except the first strike of a double attack, which
  // goes on: it is blocked when it starts and has not hurt her (she would be in her damage
  // motion by now).
  if (rival_.state == b->EnemyPara->Miss_A_n.StateName() || IsOneOf(rival_.state, b->EnemyPara->Attack_Double1_n))
    Show("Blocked");
}

void DuelEndHud::LateUpdate() {
  BattleMain* b = Battle.get();
  if (done_ || !b) return;
  auto status = static_cast<int>(b->StageStatus);
  if (status < static_cast<int>(STAGE_STATUS::PLAYER_WIN) || status > static_cast<int>(STAGE_STATUS::GAME_ENDWAIT))
    return;
  done_ = true;
  for (engine::Animator* hint : {b->Guide1Animator.get(), b->Guide2Animator.get()})
    if (hint) hint->gameObject()->SetActive(false);
  if (UI_Contollor* hud = b->UIc.get(); hud && hud->GuideConsole) hud->GuideConsole->SetActive(false);
}
