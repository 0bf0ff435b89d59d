#pragma once
// The fighters: their numbers and motion tables, the animation-event receiver that plays their
// music, effects and particles, and the meter mask.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

class AudioControllor;
class ParticlControllor;

/// One motion: the clip whose name is the animation state to play, and its face overlays.
struct AnimationBase {
  std::shared_ptr<const engine::AnimationClip> AnimationClipName;
  /// Face overlays of this motion; face2 to face4 follow the rival's damage, face1 is unused.
  engine::Ref<engine::GameObject> face1, face2, face3, face4;
  /// The state name (empty when no clip is set).
  [[nodiscard]] std::string StateName() const { return AnimationClipName ? AnimationClipName->name : std::string(); }
};

/// Hit-point percentages of the four wait-pose levels.
using HpLevels = std::array<float, 4>;

/// Level 0 to 3 of hit points against their maximum: 3 at or below W[3] percent, 2 at or below
/// W[2], 1 at or below W[1], else 0 (W[0] is not used).
[[nodiscard]] int HpLevel(float hp, float max, const HpLevels& W);

/// The shortest text that reads back to the same float ("12", "0.5", "123.25").
[[nodiscard]] std::string FormatFloat(float v);

/// The heroine's numbers (defaults are those of a fighter left unedited).
struct PlayerNumbers {
  float Player_HP = 500;
  float HpIconAv = 100;
  float Player_Power = 100;
  float Player_CriticalAdd = 10;
  HpLevels WaitHp{100, 75, 50, 25};
  float Binta_Power = 10;
  float AttackLowLimit = 10;
  float PlayerTurnSpeed = 1;
};

/// The heroine's numbers and motions.
class PlayerParamator : public engine::Component, public PlayerNumbers {
 public:
  AnimationBase Start_A_n;
  std::array<AnimationBase, 4> Wait_A_n;
  std::vector<AnimationBase> Set_A_n, Attack_A_n;
  AnimationBase SetC_A_n, Critical_A_n, Damage_A_n, DamageC_A_n, Guard_A_n, Piyo_A_n, Capture_A_n, Set2_A_n;
  std::vector<AnimationBase> RushL_A_n = std::vector<AnimationBase>(3), RushR_A_n = std::vector<AnimationBase>(3);
  AnimationBase Win_A_n, Dead_A_n, RushEnd_A_n, Miss_A_n, SetEnd_A_n, AttackEnd_A_n, WinRush_A_n;
};

/// A rival's numbers (defaults are those of a fighter left unedited).
struct EnemyNumbers {
  float Enemy_MAX_HP = 500;
  float HpIconAv = 100;
  float Enemy_Power = 100;
  float Enemy_CriticalAdd = 10;
  float Enemy_AttackValue = 30;
  float Enemy_Escape = 20;
  float Enemy_ReverseValue = 0;
  float Enemy_MissReverseValue = 0;
  std::array<float, 4> Enemy_PiyoDamage{30, 30, 30, 30};
  float Enemy_PiyoTime = 0;
  float Enemy_Fake = 0;
  float Enemy_Critical = 0;
  float Enemy_Double = 0;
  HpLevels WaitHp{100, 75, 50, 25};
  float EnemtTurnSpeed = 1;
};

/// A rival's numbers and motions.
class EnemyParamator : public engine::Component, public EnemyNumbers {
 public:
  AnimationBase Start_A_n;
  std::array<AnimationBase, 4> Wait_A_n;
  std::vector<AnimationBase> Set_A_n, Attack_A_n;
  AnimationBase SetC_A_n, Critical_A_n, Damage_A_n, DamageC_A_n, Guard_A_n, Piyo_A_n, Capture_A_n, Set2_A_n;
  std::vector<AnimationBase> RushL_A_n, RushR_A_n;
  AnimationBase PreSet_A_n, Win_A_n, Dead_A_n, RushEnd_A_n, Fake_A_n;
  std::vector<AnimationBase> Attack_Double1_n, Attack_Double2_n;
  AnimationBase Miss_A_n, SetEnd_A_n, AttackEnd_A_n, TodomeLose_A_n;
};

/// Receives a fighter's animation events (on the object of its animator): music, effects and
/// particles. Without an audio object it logs once and every handler does nothing.
class AnimationEvent : public engine::Component {
 public:
  /// The object carrying the scene's audio service; set by the battle.
  engine::Ref<engine::GameObject> AdcObj;
  engine::Ref<AudioControllor> AdC;
  engine::Ref<ParticlControllor> PtC;

  void Awake() override;
  void Start() override;
  void SetBGMLoop(int bgm_no);
  void SetBGMNoLoop(int bgm_no);
  void SetSE(int se_no);
  void SetPerticle(int n);

 private:
  /// The audio service of AdcObj, fetched again (null when there is none).
  AudioControllor* FetchAudio();
};

/// Slides the turn meter's mask and its mirror with the meter's time.
class MatorMaskSc : public engine::Component {
 public:
  engine::Ref<engine::GameObject> MaskObj, MirelObj;
  void SetMask(float tm);
};
