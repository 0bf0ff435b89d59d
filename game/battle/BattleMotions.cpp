// The fighters' motions: one operation per motion plays its animation state, resets the
// motion counters, writes the HUD's debug line and, for the rival, takes the motion's faces.
#include "battle/BattleMain.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace {
// Selects the HUD debug line that PlayEnemy writes the state name to: kLabelE goes through
// SetTextE, kLabelP through SetTextP, and kNone leaves both lines alone.
enum Label { kNone = 0, kLabelP = 1, kLabelE = 2 };

// Index of a uniform draw in [0, n] (n itself possible), limited to the last element.
size_t DrawIndex(float n, size_t size) {
  // Truncation turns the draw into an index: with n = 3, a draw of 2.7 gives 2. A draw of exactly
  // 3.0 would give 3, past a table of three, so the result is limited to size - 1. An empty table
  // yields 0, which At then rejects.
  auto i = static_cast<size_t>(engine::Random::Range(0.0f, n));
  return size == 0 ? 0 : std::min(i, size - 1);
}

const AnimationBase* At(const std::vector<AnimationBase>& motions, size_t i) {
  // The pointer refers into the caller's vector, so use it before that table changes. An index out
  // of range logs a warning and gives null; callers then skip the playback, but their counter
  // resets and flags still take effect.
  if (i < motions.size()) return &motions[i];
  engine::Log::Warning("BattleMain: a fighter lacks motion " + std::to_string(i) + " of a table");
  return nullptr;
}
}  // namespace

int BattleMain::PlayerLevel() const {
  // The level serves as an index into Wait_A_n. Without fighter parameters there are no thresholds
  // to compare with, so level 0 is returned.
  return PlayerPara ? HpLevel(PlayerHitPoint, PlayerMaxHitPoint, PlayerPara->WaitHp) : 0;
}

int BattleMain::EnemyLevel() const {
  return EnemyPara ? HpLevel(EnemyHitPoint, EnemyPara->Enemy_MAX_HP, EnemyPara->WaitHp) : 0;
}

void BattleMain::PlayPlayer(const AnimationBase& motion) {
  std::string state = motion.StateName();
  // An empty state name skips the playback, but the debug line is still overwritten with the empty
  // text.
  if (PlayerAnimator && !state.empty()) PlayerAnimator->Play(state, 0, 0);
  if (UIc) UIc->SetTextP(state);
}

// All three overlay slots are replaced together, so a new motion cannot be left with a mixture of
// its own faces and those of the motion before it.
void BattleMain::SetFaces(const AnimationBase& motion) { EnemyFace = {motion.face2, motion.face3, motion.face4}; }

void BattleMain::PlayEnemy(const AnimationBase& motion, bool faces, int label) {
  std::string state = motion.StateName();
  if (EnemyAnimator && !state.empty()) EnemyAnimator->Play(state);
  if (UIc && label == kLabelE) UIc->SetTextE(state);
  if (UIc && label == kLabelP) UIc->SetTextP(state);
  // With faces false, EnemyFace keeps the overlays of the last motion that supplied some.
  if (faces) SetFaces(motion);
}

// ---- the heroine ----

#define PLAYER_MOTION(Operation, Slot) \
  void BattleMain::Operation() {       \
    if (!PlayerPara) return;           \
    PlayerAnimeCount = 0;              \
    PlayerGurdMotion = 0;              \
    PlayPlayer(PlayerPara->Slot);      \
  }

void BattleMain::PlayerSetStart() {
  // Unlike the other motion operations of the heroine, this one leaves PlayerAnimeCount and
  // PlayerGurdMotion as they are.
  if (PlayerPara) PlayPlayer(PlayerPara->Start_A_n);
}
void BattleMain::PlayerSetSet() {
  if (!PlayerPara) return;
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
  if (auto* m = At(PlayerPara->Set_A_n, 0)) PlayPlayer(*m);
}
PLAYER_MOTION(PlayerSet2Set, Set2_A_n)
void BattleMain::PlayerAttackSet() {
  if (!PlayerPara) return;
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
  if (auto* m = At(PlayerPara->Attack_A_n, 0)) PlayPlayer(*m);
}
PLAYER_MOTION(PlayerCriticalSet, Critical_A_n)
PLAYER_MOTION(PlayerDamageSet, Damage_A_n)
PLAYER_MOTION(PlayerDamageCSet, DamageC_A_n)
void BattleMain::PlayerGuardSet() {
  if (!PlayerPara) return;
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
  PlayPlayer(PlayerPara->Guard_A_n);
  // Raised after the reset above, because ResolveBlow accepts a block only while this is 1. The
  // next motion that resets the counters lowers it again, so starting such a motion also ends the
  // guard.
  PlayerGurdMotion = 1;
}
void BattleMain::PlayerWaitSet() {
  if (!PlayerPara) return;
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
  // There is no bounds test here, unlike the tables read through At: the level computed from
  // WaitHp must be a valid index of Wait_A_n.
  PlayPlayer(PlayerPara->Wait_A_n[static_cast<size_t>(PlayerLevel())]);
}
PLAYER_MOTION(PlayerCaputureSet, Capture_A_n)
PLAYER_MOTION(PlayerRushEndSet, RushEnd_A_n)
void BattleMain::PlayerRushRSet() {
  if (!PlayerPara) return;
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
  // The draw spans a fixed 3 rather than the table size. With two entries, draws from 1 upward all
  // land on the second, giving it about two thirds of the slaps; a fourth entry would need a draw
  // of exactly 3.0.
  if (auto* m = At(PlayerPara->RushR_A_n, DrawIndex(3, PlayerPara->RushR_A_n.size()))) PlayPlayer(*m);
}
void BattleMain::PlayerRushLSet() {
  if (!PlayerPara) return;
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
  if (auto* m = At(PlayerPara->RushL_A_n, DrawIndex(3, PlayerPara->RushL_A_n.size()))) PlayPlayer(*m);
}
PLAYER_MOTION(PlayerWinSet, Win_A_n)
PLAYER_MOTION(PlayerWinRushSet, WinRush_A_n)
PLAYER_MOTION(PlayerDeadSet, Dead_A_n)
void BattleMain::PlayerFlgReset() {
  PlayerAnimeCount = 0;
  PlayerGurdMotion = 0;
}
#undef PLAYER_MOTION

// ---- the rival ----

// Plays a rival motion: counters reset first, then the state, the label and the faces; the
// FaceChange column: 1 set, 0 cleared, -1 unchanged.
#define ENEMY_MOTION(Operation, Slot, Faces, FaceFlag, LabelKind) \
  void BattleMain::Operation() {                                  \
    if (!EnemyPara) return;                                       \
    EnemyAnimeCount = 0;                                          \
    EnemyAttackMotion = 0;                                        \
    PlayEnemy(EnemyPara->Slot, Faces, LabelKind);                 \
    if ((FaceFlag) >= 0) FaceChange = (FaceFlag) == 1;            \
  }

ENEMY_MOTION(EnemySetStart, Start_A_n, false, 0, kLabelE)
void BattleMain::EnemyWaitSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  int L = EnemyLevel();
  const AnimationBase& motion = EnemyPara->Wait_A_n[static_cast<size_t>(L)];
  std::string state = motion.StateName();
  if (EnemyAnimator && !state.empty()) {
    // Level 0 passes the layer and start time explicitly; the other levels leave them to Play's
    // defaults.
    if (L == 0)
      EnemyAnimator->Play(state, 0, 0);
    else
      EnemyAnimator->Play(state);
  }
  if (UIc) UIc->SetTextE(state);
  FaceChange = false;
}
void BattleMain::EnemyPreSetSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  // kNone is passed because a fixed text takes the place of the state name on the rival's debug
  // line.
  PlayEnemy(EnemyPara->PreSet_A_n, true, kNone);
  if (UIc) UIc->SetTextE("preset!!!!!!");
  FaceChange = true;
}
ENEMY_MOTION(EnemyFakeSet, Fake_A_n, true, 1, kLabelE)
int BattleMain::EnemySetSet() {
  if (!EnemyPara) return 0;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  size_t n = EnemyPara->Set_A_n.size();
  // The chosen index is returned so that the strike can match its wind-up: EnemyAttackDecide
  // stores it in EnemyAttackR, and EnemyAttackSet receives it later. With four wind-ups, a draw of
  // 2.6 selects and returns 2.
  size_t i = DrawIndex(static_cast<float>(n), n);
  if (const AnimationBase* m = At(EnemyPara->Set_A_n, i)) PlayEnemy(*m, true, kLabelE);
  FaceChange = true;
  return static_cast<int>(i);
}
ENEMY_MOTION(EnemyCriticalSet, SetC_A_n, true, 1, kLabelE)
ENEMY_MOTION(EnemyDubbleSet, Set2_A_n, true, 1, kLabelE)
void BattleMain::EnemyAttackSet(int r) {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  // Wind-ups and strikes pair by index only if both tables have the same length. With four
  // wind-ups and three strikes, every r falls back to strike 0.
  if (EnemyPara->Set_A_n.size() != EnemyPara->Attack_A_n.size()) r = 0;
  if (const AnimationBase* m = At(EnemyPara->Attack_A_n, static_cast<size_t>(std::max(r, 0))))
    PlayEnemy(*m, true, kLabelE);
  FaceChange = true;
  // Marks a strike that still has to be judged. ResolveBlow waits for this 1 and clears it once
  // the blow is decided, so it must be set after the reset above.
  EnemyAttackMotion = 1;
}
void BattleMain::EnemyCrithicalAttackSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  PlayEnemy(EnemyPara->Critical_A_n, true, kLabelE);
  FaceChange = true;
  EnemyAttackMotion = 1;
}
void BattleMain::EnemyDubbleAttack1Set() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  // No label is written, so the debug line still shows the wind-up's state during the first
  // strike.
  if (const AnimationBase* m = At(EnemyPara->Attack_Double1_n, 0)) PlayEnemy(*m, true, kNone);
  FaceChange = true;
  EnemyAttackMotion = 1;
}
// FaceChange stays unchanged (-1) and no faces are taken, so a blocked strike goes on with the
// overlays of the attack it interrupts.
ENEMY_MOTION(EnemyMissSet, Miss_A_n, false, -1, kLabelE)
ENEMY_MOTION(EnemyDamageSet, Damage_A_n, false, 0, kLabelE)
ENEMY_MOTION(EnemyCriticalDamageSet, DamageC_A_n, false, 0, kLabelE)
ENEMY_MOTION(EnemyGurdSet, Guard_A_n, true, 1, kLabelE)
void BattleMain::EnemyRevAttackSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  // EnemyAttackMotion stays 0 here: this counter belongs to the heroine's turn, where
  // PLAYER_DAMAGE subtracts the damage itself and no blow is left for ResolveBlow.
  if (const AnimationBase* m = At(EnemyPara->Attack_A_n, 0)) PlayEnemy(*m, true, kLabelE);
  FaceChange = true;
}
ENEMY_MOTION(EnemyAttackEndSet, AttackEnd_A_n, true, 1, kLabelP)
ENEMY_MOTION(EnemySetEndSet, SetEnd_A_n, true, 1, kLabelP)
ENEMY_MOTION(EnemyPiyoSet, Piyo_A_n, true, 1, kLabelP)
ENEMY_MOTION(EnemyCaputureSet, Capture_A_n, true, 1, kLabelP)
void BattleMain::EnemyRushRSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  auto n = EnemyPara->RushR_A_n.size();
  // The draw spans the table's own length, so every entry can come up. An empty table gives index
  // 0, which At reports, and no motion is played.
  if (const AnimationBase* m = At(EnemyPara->RushR_A_n, DrawIndex(static_cast<float>(n), n)))
    PlayEnemy(*m, false, kLabelP);
  FaceChange = false;
}
void BattleMain::EnemyRushLSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  auto n = EnemyPara->RushL_A_n.size();
  if (const AnimationBase* m = At(EnemyPara->RushL_A_n, DrawIndex(static_cast<float>(n), n)))
    PlayEnemy(*m, false, kLabelP);
  FaceChange = false;
}
void BattleMain::EnemyRushEndSet() {
  if (!EnemyPara) return;
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
  PlayEnemy(EnemyPara->RushEnd_A_n, false, kLabelP);
  // Overlays are switched on although this motion supplies none, so the faces taken by an earlier
  // motion are used; the rush slaps do not replace them either.
  FaceChange = true;
  // Stays raised during the finishing blow; PlayerFinishingBlow lowers it when the time for that
  // blow runs out.
  RushEnd_Flg = true;
}
ENEMY_MOTION(EnemyDeadSet, Dead_A_n, false, 0, kLabelP)
ENEMY_MOTION(EnemyTodomeDeadSet, TodomeLose_A_n, false, 1, kLabelP)
ENEMY_MOTION(EnemyWinSet, Win_A_n, true, 1, kLabelP)
void BattleMain::EnemyFlgReset() {
  // Resets the counters without touching the animation, the faces or FaceChange.
  EnemyAnimeCount = 0;
  EnemyAttackMotion = 0;
}
#undef ENEMY_MOTION
