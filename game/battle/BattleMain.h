#pragma once
// The duel: one component per battle scene runs the whole battle as a per-frame state machine
// over the stage status, with the heroine's and the rival's turn machines inside it.
//
// Frame order: Update runs the stage status; LateUpdate (after the frame's updates and the
// animators) refreshes the rival's face overlays while FaceChange is set.
#include <array>
#include <string>

#include "battle/BattleHud.h"
#include "battle/BattleLines.h"
#include "battle/BattleTypes.h"
#include "battle/Fighters.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

class AudioControllor;
class FadeControllor;
class PublicValeSc;

/// The battle scene's component.
class BattleMain : public engine::Component {
 public:
  // ---- scene references (set by the scene builder) ----
  engine::Ref<engine::GameObject> AudioControl;
  engine::Ref<AudioControllor> AdC;
  /// Template of the heroine.
  std::string PlayerGo;
  engine::Ref<engine::GameObject> Player_Object;
  engine::Ref<engine::Animator> PlayerAnimator;
  engine::Ref<PlayerParamator> PlayerPara;
  /// Template of this stage's rival.
  std::string StageCharacter;
  engine::Ref<engine::GameObject> EnemyObject;
  engine::Ref<EnemyParamator> EnemyPara;
  engine::Ref<LineCalculateSc> Lsc;
  engine::Ref<engine::Animator> EnemyAnimator;
  /// Template of the stage background.
  std::string StageBackGround;
  engine::Ref<engine::Animator> BG_Ani;
  /// The turn gauge.
  engine::Ref<engine::Animator> GageAnime;
  engine::Ref<UI_Contollor> UIc, UI_ContollorSC;
  engine::Ref<ConsoleSc> PCon, ECon;
  engine::Ref<ScoreControllor> scr;
  engine::Ref<engine::Animator> Guide1Animator, Guide2Animator;
  /// Templates of a trail piece and of the debug marker.
  std::string TrailNew, TrailBase;
  std::array<engine::Ref<LineTrailSc>, 50> llsc;
  int llscCount = 0;
  std::array<engine::Vector3, 21> TrailPos{};
  std::array<engine::Ref<engine::GameObject>, 3> EnemyFace;
  engine::Ref<FadeControllor> Fdc;
  engine::Ref<PublicValeSc> Pvc;

  // ---- battle values ----
  float PlayerHitPoint = 0, PlayerMaxHitPoint = 0, EnemyHitPoint = 0;
  float PlayerIconValue = 0, PlayerAttackPower = 0, PlayerCriticalAdd = 0, PlayerTurnSpeed = 0,
        LowerAttackDamageLimit = 0;
  float EnemyIconValue = 0, EnemyAttackPower = 0, EnemyCriticalAdd = 0, EnemyEscape = 0, EnemyMissReverse = 0,
        EnemyFake = 0, EnemyCritical = 0, EnemyDubble = 0, EnemyTurnSpeed = 0;
  float AD_HP = 0;

  // ---- turn and outcome ----
  STAGE_STATUS StageStatus = STAGE_STATUS::INIT_STAGE;
  int StageNo = 0;
  int TurnCount = 0;
  P_TURN PlayerStatus = P_TURN::PLAYER_NOTOUCH;
  E_TURN_P PlayerStatus_E = E_TURN_P::PLAYER_NOTOUCH_E;
  E_TURN_RV PlayerStatusRev = E_TURN_RV::PLAYER_NOTOUCH_RV;
  PlayerMove_Status PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
  EnemyMove_Status EnemyMoveStatus = EnemyMove_Status::ENEMY_PRESET;
  int EnemyAttackMode = 0;
  int EnemyAttackR = 0;
  PlayerRush_Status PlayerRStatus = PlayerRush_Status::P_RUSH_NOTOUCH;
  float Ohhuku_Vec = 1;
  int BintaOk = 0;
  bool piyo_flg = false;
  float piyo_count = 0;
  int CriticalCount = 0;
  float WaitTime = 0;

  // ---- swipe ----
  int ResultHit = 0, ResultOut = 0, ResultCritical = 0;
  float Critical_length = 1;
  std::array<engine::Vector3, 4> TouchList{};
  std::array<engine::Vector3, 2> HitLine_Hit{}, HitLine_Critical{}, HitLine_Out{};
  engine::Vector3 Dpos;
  float lg = 0;
  float PlayerLength = 0;
  bool SpeedCheck = false;
  float HitSpeed = 30;
  float Res = 0;
  float PlayerHitSpeed = 0;

  float PlayerAttackDamage = 0, EnemyAttackDamage = 0;
  int Score = 0;
  int AttackContinuousCount = 0, CriticalContinuousCount = 0, BintaContinuousCount = 0;
  int EnemyAnimeChange = 0;
  int PlayerAnimeCount = 0, EnemyAnimeCount = 0;
  int PlayerGurdMotion = 0, EnemyAttackMotion = 0;
  int gurd_flg = 0;
  bool Player_Gurd_OK = false;
  bool FaceChange = false;
  bool RushEnd_Flg = false;
  int wl = 0;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // ---- animation-end tests (layer 0) ----
  [[nodiscard]] bool End_PlayerTurn() const;
  [[nodiscard]] bool PlayerTurnAnimeEndCheck() const;
  [[nodiscard]] bool PlayerAnimeEnd() const;
  [[nodiscard]] bool EnemyAnimeEnd() const;
  [[nodiscard]] float EnemyTurnLastTime() const;
  [[nodiscard]] float PlayerAnimeLastTime() const;

  // ---- swipe capture ----
  /// The z component of the cross product of two vectors.
  [[nodiscard]] static float CrossZ(engine::Vector3 v1, engine::Vector3 v2) { return v1.x * v2.y - v1.y * v2.x; }
  /// Removes every trail piece still held in the ring.
  void EraseTrail();
  /// Sets the whole pointer history to the pointer's world position.
  void TouchDownSample();
  /// The heroine-turn sampler (refresh, history, measure, trail, the three segment tests).
  void PlayerTurnSample();
  /// The rival-turn sampler (history, measure, trail, guard gesture or the segment tests).
  void EnemyTurnSample();
  /// The rush and finishing-blow sampler; true when it measured a movement this frame.
  bool RushSample();
  /// Recomputes the rival's segments and copies them into the hit lines.
  void RefreshLines();

  // ---- stun ----
  /// The stun test: enough damage or three criticals in this turn (and then resets both).
  bool Piyori();
  /// The stun threshold for the rival's current hit points.
  [[nodiscard]] float GetPiyoDamage() const;

  // ---- fighters' motions ----
  [[nodiscard]] int PlayerLevel() const;
  [[nodiscard]] int EnemyLevel() const;
  void PlayerSetStart();
  void PlayerSetSet();
  void PlayerSet2Set();
  void PlayerAttackSet();
  void PlayerCriticalSet();
  void PlayerDamageSet();
  void PlayerDamageCSet();
  void PlayerGuardSet();
  void PlayerWaitSet();
  void PlayerCaputureSet();
  void PlayerRushEndSet();
  void PlayerRushRSet();
  void PlayerRushLSet();
  void PlayerWinSet();
  void PlayerWinRushSet();
  void PlayerDeadSet();
  void PlayerFlgReset();
  void EnemySetStart();
  void EnemyWaitSet();
  void EnemyPreSetSet();
  void EnemyFakeSet();
  int EnemySetSet();
  void EnemyCriticalSet();
  void EnemyDubbleSet();
  void EnemyAttackSet(int r);
  void EnemyCrithicalAttackSet();
  void EnemyDubbleAttack1Set();
  void EnemyMissSet();
  void EnemyDamageSet();
  void EnemyCriticalDamageSet();
  void EnemyGurdSet();
  void EnemyRevAttackSet();
  void EnemyAttackEndSet();
  void EnemySetEndSet();
  void EnemyPiyoSet();
  void EnemyCaputureSet();
  void EnemyRushRSet();
  void EnemyRushLSet();
  void EnemyRushEndSet();
  void EnemyDeadSet();
  void EnemyTodomeDeadSet();
  void EnemyWinSet();
  void EnemyFlgReset();
  /// Shows the overlay of the rival's damage level among its current faces.
  void EnemyFaceChange();

 protected:
  /// One frame of the heroine's turn machine (PlayerStatus).
  virtual void PlayerTurnFrame();
  /// One frame of the rival's turn: sampler, guard machine, attack machine, blow resolution.
  virtual void EnemyTurnFrame();

 private:
  void InitStage();
  void PlayerTurnInit();
  void EnemyTurnInit();
  void PlayerWin();
  void PlayerWinRush();
  void PlayerLose();
  void GameEndWait();
  void ShareCheck();
  void CountWin(int stage);
  void ShowGuide(engine::Ref<engine::Animator>& show, engine::Ref<engine::Animator>& hide);
  /// Reads the pointer, shifts the history and puts the sample at its front.
  void ShiftSample();
  /// Measures the newest step and adds a trail piece.
  void MeasureStep();
  void AddTrailPiece();
  void PlayPlayer(const AnimationBase& motion);
  void PlayEnemy(const AnimationBase& motion, bool faces, int label);
  void SetFaces(const AnimationBase& motion);
  // The heroine's turn by status (filled in by the turn machine).
  void PlayerAttackCheck();
  void PlayerBlowLands(bool critical);
  void PlayerRush();
  void PlayerFinishingBlow();
  // The rival's turn.
  void GuardMachine();
  void AttackMachine();
  void ResolveBlow();
  void EnemyAttackDecide();
  void EndRushWithoutFinish();
};
