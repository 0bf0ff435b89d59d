// The two turn machines: the heroine's slaps (judging a swipe, the stun, the rush and the
// finishing blow) and the rival's attacks (wind-ups, feints, strikes, the guard and the counter).
#include <cmath>

#include "battle/BattleMain.h"
#include "core/AudioControllor.h"
#include "core/PublicValeSc.h"
#include "engine/core/Camera.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

using engine::Input;
using engine::Vector3;

namespace {
// A uniform draw in [0, 100], both ends possible.
float Percent() { return engine::Random::Range(0.0f, 100.0f); }
// Score gains are truncated toward zero.
int Trunc(float v) { return static_cast<int>(v); }
}  // namespace

// ---------------- the heroine's turn ----------------

void BattleMain::PlayerTurnFrame() {
  auto hint = [this](const char* state) {
    if (TurnCount < 4 && Pvc->StageCount == 0 && Guide1Animator) Guide1Animator->Play(state);
  };
  auto se = [this](int n) {
    if (AdC) AdC->SetBattleSE(n);
  };
  // One status is handled per frame; a status set inside a case takes effect in the next frame.
  // The usual path is NOTOUCH, SYIPE, ATTACKCHECK, one outcome, AFTERWAIT and back to NOTOUCH,
  // while a stun leads through PIYO and OUHUKU to the finishing blow.
  switch (PlayerStatus) {
    case P_TURN::PLAYER_NOTOUCH:
      // Tested before the press, so a stun that is due takes priority over a new swipe. As it runs
      // only in this status, a stunning hit first plays its motion to the end in AFTERWAIT.
      if (Piyori()) {
        PlayerStatus = P_TURN::PLAYER_PIYO;
        GageAnime->speed = 0;
        EnemyPiyoSet();
        GageAnime->Play("RushTurn");
        GageAnime->speed = 1;
        UIc->SetTextAttackE("ピヨる");
      } else if (Input::GetMouseButtonDown(0)) {
        PlayerStatus = P_TURN::PLAYER_SYIPE;
        PlayerSet2Set();
        TouchDownSample();
        PlayerLength = 0;
        // The sampler latches these at 1, so they must be cleared for each new swipe.
        ResultHit = ResultOut = ResultCritical = 0;
      }
      break;
    case P_TURN::PLAYER_SYIPE: PlayerTurnSample(); break;
    case P_TURN::PLAYER_ATTACKCHECK: PlayerAttackCheck(); break;
    case P_TURN::PLAYER_SUCESS:
      PlayerAttackSet();
      EnemyDamageSet();
      se(0);
      hint("guide1_end");
      PlayerStatus = P_TURN::PLAYER_AFTERWAIT;
      break;
    case P_TURN::PLAYER_CRITICAL:
      PlayerCriticalSet();
      EnemyCriticalDamageSet();
      hint("guide1_end");
      se(2);
      PlayerStatus = P_TURN::PLAYER_AFTERWAIT;
      break;
    case P_TURN::PLAYER_MISS:
      PlayerAttackSet();
      EnemyGurdSet();
      se(1);
      PlayerStatus = P_TURN::PLAYER_AFTERWAIT;
      break;
    case P_TURN::PLAYER_DAMAGE: {
      PlayerDamageSet();
      EnemyRevAttackSet();
      se(3);
      EnemyAttackDamage = EnemyAttackPower;
      UIc->SetTextPowE(EnemyAttackDamage);
      float r = PlayerHitPoint - EnemyAttackDamage;
      // A lethal counter leaves PlayerHitPoint at its old value; the defeat is carried by
      // StageStatus and the emptied icon. With 100 points and a power of 30, r is 70 and play goes
      // on.
      if (r <= 0) {
        StageStatus = STAGE_STATUS::PLAYER_LOSE;
        PCon->Icon_Change(0);
      } else {
        PlayerHitPoint = r;
        PCon->Icon_Change(PlayerHitPoint);
        UIc->SetTextHpP(PlayerHitPoint);
        PlayerStatus = P_TURN::PLAYER_AFTERWAIT;
      }
      break;
    }
    case P_TURN::PLAYER_AFTERWAIT:
      // The heroine's animation alone sets the pace; the rival goes back to its waiting motion at
      // the same moment, however far its own has run.
      if (PlayerAnimeEnd()) {
        PlayerSetSet();
        EnemyWaitSet();
        PlayerStatus = P_TURN::PLAYER_NOTOUCH;
      }
      break;
    case P_TURN::PLAYER_PIYO: {
      if (!Lsc) break;
      // Recomputed every frame, so the tap target follows the rival's current capture position.
      Lsc->CariculateVector(Critical_length);
      Vector3 p = UIc->TapButtonSet(Lsc->CaputurePosition);
      if (!Input::GetMouseButtonDown(0)) break;
      Vector3 m = Input::mousePosition();
      Dpos = engine::Camera::MainScreenToWorld({m.x, m.y, 10});
      // The tap must fall within 100 world units of the target. An offset of 60 by 80 is exactly
      // 100 and misses.
      if (std::hypot(p.x - Dpos.x, p.y - Dpos.y) < 100) {
        PlayerStatus = P_TURN::PLAYER_OUHUKU;
        GageAnime->Play("RushTurn");
        GageAnime->speed = 1;
        PlayerCaputureSet();
        EnemyCaputureSet();
        // The rush begins only with a new press; the capturing tap does not count as its first
        // stroke.
        PlayerRStatus = PlayerRush_Status::P_RUSH_NOTOUCH;
        // A positive direction means that the first slap has to be a stroke to the left.
        Ohhuku_Vec = 1;
        piyo_flg = true;
        UIc->SetMesRushStart();
        UIc->TapButtonESet();
        if (BG_Ani) BG_Ani->Play("BG_rushOn", 0);
      }
      break;
    }
    case P_TURN::PLAYER_OUHUKU: PlayerRush(); break;
    case P_TURN::PLAYER_PRETODOME:
      WaitTime += engine::Time::deltaTime;
      if (WaitTime >= 0.5f) {
        // Cleared because PlayerFinishingBlow measures its three seconds with the same timer.
        WaitTime = 0;
        PlayerStatus = P_TURN::PLAYER_TODOME;
      }
      break;
    case P_TURN::PLAYER_TODOME: PlayerFinishingBlow(); break;
    default: break;
  }
}

void BattleMain::PlayerAttackCheck() {
  if (ResultHit == 1) {
    UIc->SetTextPowP(PlayerAttackDamage);
    // The limit is compared before the critical bonus is added, so a critical cannot lift a weak
    // hit over it.
    if (PlayerAttackDamage >= LowerAttackDamageLimit) {
      AttackContinuousCount += 1;
      int n = AttackContinuousCount;
      bool critical = ResultCritical == 1;
      if (critical) {
        PlayerAttackDamage += PlayerCriticalAdd;
        CriticalContinuousCount += 1;
        CriticalCount += 1;
      }
      float D = PlayerAttackDamage;
      float r = EnemyHitPoint - D;
      // The gain grows with the streak. Damage 50 on the first hit gives 50 * 3 = 150; if it is
      // also the first critical, the factor is 1 + 2 and the gain becomes 450. Both counters were
      // already raised above.
      int gain = Trunc(D * static_cast<float>(n + 2));
      if (critical) gain *= CriticalContinuousCount + 2;
      // On a winning hit EnemyHitPoint is not written; the stage status and the emptied icon carry
      // the result.
      if (r <= 0) {
        StageStatus = STAGE_STATUS::PLAYER_WIN;
        Score += gain;
        scr->SetScore(Score);
        ECon->Icon_Change(0);
        return;
      }
      // Together with CriticalCount, this feeds the stun test that Piyori makes when the machine
      // is back in NOTOUCH.
      piyo_count += D;
      EnemyHitPoint = r;
      ECon->Icon_Change(EnemyHitPoint);
      UIc->SetTextHpE(EnemyHitPoint);
      PlayerStatus = critical ? P_TURN::PLAYER_CRITICAL : P_TURN::PLAYER_SUCESS;
      Score += gain;
      scr->SetScore(Score);
      // Passed to CariculateVector at the next refresh, so a run of good hits changes the critical
      // segment step by step until a weak hit or a punished miss sets it back to 1.
      Critical_length += 0.1f;
      return;
    }
    // A weak hit: the rival dodges or counters.
    AttackContinuousCount = 0;
    CriticalCount = 0;
    UIc->SetTextAttackP("へぼ攻撃");
    // With EnemyEscape at 30, about 30 percent of weak hits are dodged and the rest are countered.
    if (Percent() <= EnemyEscape) {
      PlayerStatus = P_TURN::PLAYER_MISS;
      UIc->SetTextAttackE("かわすよ");
    } else {
      PlayerStatus = P_TURN::PLAYER_DAMAGE;
      UIc->SetTextAttackE("反撃");
    }
    Critical_length = 1;
    return;
  }
  UIc->SetTextAttackP("アウトな攻撃");
  AttackContinuousCount = 0;
  // A swipe that crossed neither the hit line nor the out line costs the streak but draws no
  // reaction; Critical_length is kept.
  if (ResultOut == 0) {
    PlayerSetSet();
    CriticalCount = 0;
    PlayerStatus = P_TURN::PLAYER_NOTOUCH;
    return;
  }
  // A draw up to EnemyMissReverse means a dodge, so a higher value makes counters rarer.
  if (Percent() <= EnemyMissReverse) {
    PlayerStatus = P_TURN::PLAYER_MISS;
    UIc->SetTextAttackE("かわすよ");
  } else {
    PlayerStatus = P_TURN::PLAYER_DAMAGE;
    UIc->SetTextAttackE("反撃");
  }
  CriticalCount = 0;
  Critical_length = 1;
}

void BattleMain::PlayerRush() {
  // Tested first, so a stroke made in the frame in which the turn ends no longer counts.
  if (PlayerTurnAnimeEndCheck()) {
    if (EnemyHitPoint <= 0) {
      PlayerStatus = P_TURN::PLAYER_PRETODOME;
      // The icon gets 1 although the hit points are 0, because the rival is not beaten until the
      // finishing blow lands.
      ECon->Icon_Change(1);
      UIc->SetMesRushFinish();
      // Stops the gauge while the finishing blow is awaited; EndRushWithoutFinish gives it its
      // speed back.
      GageAnime->speed = 0;
      if (BG_Ani) BG_Ani->Play("BG_rushWait", 0);
      WaitTime = 0;
      PlayerRushEndSet();
      EnemyRushEndSet();
      PlayerRStatus = PlayerRush_Status::P_RUSH_NOTOUCH;
    } else {
      EndRushWithoutFinish();
    }
    return;
  }
  if (PlayerRStatus == PlayerRush_Status::P_RUSH_SWIPE) {
    if (RushSample()) {
      float dx = TouchList[0].x - TouchList[1].x;
      // Strokes have to alternate and exceed 40 world units in one step. After a step of -55,
      // another of -60 is ignored, and only one above 40 counts next.
      if (Ohhuku_Vec > 0 && dx < -40) {
        BintaOk = 1;
        Ohhuku_Vec = -1;
      } else if (Ohhuku_Vec <= 0 && dx > 40) {
        BintaOk = 2;
        Ohhuku_Vec = 1;
      } else {
        BintaOk = 0;
      }
    }
  } else if (Input::GetMouseButtonDown(0)) {
    PlayerRStatus = PlayerRush_Status::P_RUSH_SWIPE;
    PlayerSet2Set();
    TouchDownSample();
  }
  if (BintaOk == 2) {
    PlayerRushLSet();
    EnemyRushLSet();
  } else if (BintaOk == 1) {
    PlayerRushRSet();
    EnemyRushRSet();
  } else {
    return;
  }
  if (AdC) AdC->SetBattleSE(2);
  // Each stroke must be spent once. A frame without movement does not touch BintaOk, so a value
  // left here would repeat the slap.
  BintaOk = 0;
  BintaContinuousCount += 1;
  // Slaps are worth 10, 20, 30 and so on: the first three add 60 when the count starts at 0.
  Score += 10 * BintaContinuousCount;
  // Held at zero instead of winning at once: the rush goes on to its end, where empty hit points
  // open the finishing blow.
  EnemyHitPoint = std::max(EnemyHitPoint - PlayerPara->Binta_Power, 0.0f);
  scr->SetScore(Score);
  ECon->Icon_Change(EnemyHitPoint);
  UIc->SetTextHpE(EnemyHitPoint);
}

// The rush is over without a finish: the heroine's turn ends within a frame or two.
void BattleMain::EndRushWithoutFinish() {
  // Starts the turn animation at its end rather than its beginning, so the heroine does not gain a
  // second turn.
  GageAnime->Play("PlayerTurn", 0, 1);
  GageAnime->speed = PlayerTurnSpeed;
  PlayerSetSet();
  EnemyWaitSet();
  PlayerStatus = P_TURN::PLAYER_NOTOUCH;
  if (BG_Ani) BG_Ani->Play("BG_rushOff", 0);
  piyo_flg = false;
}

void BattleMain::PlayerFinishingBlow() {
  WaitTime += engine::Time::deltaTime;
  if (WaitTime > 3) {
    // The chance is missed; the rival keeps its (empty) hit points, so the next real hit wins.
    EndRushWithoutFinish();
    RushEnd_Flg = false;
    return;
  }
  if (PlayerRStatus == PlayerRush_Status::P_RUSH_SWIPE) {
    // RushSample has to come first, as it refreshes the two samples compared after it. The stroke
    // must go left by more than 80 units, twice the distance of a rush slap.
    if (RushSample() && TouchList[0].x - TouchList[1].x < -80) {
      StageStatus = STAGE_STATUS::PLAYER_WIN_RUSH;
      // Triples the whole score of the battle, not just the rush: 1200 becomes 3600.
      Score = Score * 3;
      scr->SetScore(Score);
      ECon->Icon_Change(0);
      EraseTrail();
      if (BG_Ani) BG_Ani->Play("BG_rushOff", 0);
    }
  } else if (Input::GetMouseButtonDown(0)) {
    PlayerRStatus = PlayerRush_Status::P_RUSH_SWIPE;
    PlayerSet2Set();
    TouchDownSample();
  }
}

// ---------------- the rival's turn ----------------

void BattleMain::EnemyTurnFrame() {
  // The order within the frame matters: the sampler recognises the guard gesture, GuardMachine
  // starts the guard, AttackMachine may start a strike, and ResolveBlow judges it. A guard made in
  // the frame of the strike can therefore still block it.
  if (PlayerStatus_E == E_TURN_P::PLAYER_SYIPE_E) {
    EnemyTurnSample();
  } else if (Input::GetMouseButtonDown(0)) {
    PlayerStatus_E = E_TURN_P::PLAYER_SYIPE_E;
    TouchDownSample();
    gurd_flg = 0;
    ResultHit = ResultOut = ResultCritical = 0;
  }
  GuardMachine();
  AttackMachine();
  if (EnemyMoveStatus == EnemyMove_Status::ENEMY_ATTACK_WAIT) ResolveBlow();
}

void BattleMain::GuardMachine() {
  switch (PlayerMoveStatus) {
    case PlayerMove_Status::PLAYER_INPUT:
      if (Player_Gurd_OK) {
        PlayerMoveStatus = PlayerMove_Status::PLAYER_GURD;
        PlayerGuardSet();
        if (TurnCount < 4 && Pvc->StageCount == 0 && Guide2Animator) Guide2Animator->Play("guide2_end");
        // Locks the gesture until a new touch or a counter swipe clears it, so one long stroke
        // cannot guard repeatedly.
        gurd_flg = 1;
        Player_Gurd_OK = false;
      }
      break;
    case PlayerMove_Status::PLAYER_GURD:
      // Both conditions are needed: a guard raised during the wind-up is held after its animation
      // ends, until the rival is actually striking.
      if (PlayerAnimeEnd() && EnemyMoveStatus == EnemyMove_Status::ENEMY_ATTACK_WAIT) {
        if (EnemyAttackMode == 2) {
          // A double attack allows no counter; the second strike can be guarded again.
          PlayerWaitSet();
          PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
        } else {
          PlayerSetSet();
          PlayerStatusRev = E_TURN_RV::PLAYER_NOTOUCH_RV;
          PlayerMoveStatus = PlayerMove_Status::PLAYER_REVATTACK;
        }
      }
      break;
    case PlayerMove_Status::PLAYER_DAMAGE:
      // Guarding needs PLAYER_INPUT, so the heroine cannot guard again until her damage motion has
      // finished.
      if (PlayerAnimeEnd()) {
        PlayerWaitSet();
        PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
      }
      break;
    case PlayerMove_Status::PLAYER_REVATTACK:
      // The counter window lasts as long as the rival stays in its strike; when that ends, the
      // chance is gone.
      if (EnemyMoveStatus != EnemyMove_Status::ENEMY_ATTACK_WAIT) {
        PlayerWaitSet();
        PlayerStatus_E = E_TURN_P::PLAYER_NOTOUCH_E;
        PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
      }
      // Tests for a held button, not a new press, so the finger that drew the guard can go
      // straight on into the counter. PLAYER_NOINPUT keeps this from happening again every frame,
      // and the fresh history keeps the guard stroke out of the new swipe.
      if (PlayerStatusRev == E_TURN_RV::PLAYER_NOTOUCH_RV && Input::GetMouseButton(0)) {
        PlayerStatusRev = E_TURN_RV::PLAYER_NOINPUT;
        PlayerStatus_E = E_TURN_P::PLAYER_SYIPE_E;
        TouchDownSample();
        gurd_flg = 0;
        ResultHit = ResultOut = ResultCritical = 0;
      }
      break;
    case PlayerMove_Status::PLAYER_ATTACKWAIT:
      if (PlayerAnimeEnd()) {
        PlayerWaitSet();
        PlayerStatus_E = E_TURN_P::PLAYER_NOTOUCH_E;
        PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
      }
      break;
  }
}

void BattleMain::EnemyAttackDecide() {
  // Every test draws anew, so the later chances apply to what the earlier ones leave. With fake
  // 20, critical 25 and double 50, the shares are 20 percent feints, 20 criticals, 30 doubles and
  // 30 normal attacks.
  if (Percent() < EnemyFake) {
    EnemyMoveStatus = EnemyMove_Status::ENEMY_FAKE;
    UIc->SetTextAttackE("フェイク！");
    EnemyAttackMode = 3;
    EnemyFakeSet();
  } else if (Percent() < EnemyCritical) {
    EnemyAttackMode = 1;
    EnemyMoveStatus = EnemyMove_Status::ENEMY_CRITICALSET;
    EnemyCriticalSet();
    UIc->SetTextAttackE("クリティカル用のSet！");
  } else if (Percent() < EnemyDubble) {
    EnemyAttackMode = 2;
    EnemyMoveStatus = EnemyMove_Status::ENEMY_DUBBLESET1;
    EnemyDubbleSet();
    UIc->SetTextAttackE("ダブル用のSet！");
  } else {
    EnemyAttackMode = 0;
    EnemyMoveStatus = EnemyMove_Status::ENEMY_SET1_4;
    EnemyAttackR = EnemySetSet();
    UIc->SetTextAttackE("通常攻撃用のSet！");
  }
}

void BattleMain::AttackMachine() {
  switch (EnemyMoveStatus) {
    case EnemyMove_Status::ENEMY_PRESET:
      // Rolled again in every frame of the preset, so Enemy_AttackValue is a chance per frame: at
      // 2, an attack starts after 50 frames on average. Once EnemyTurnLastTime is 0.8 or more, no
      // new attack begins.
      if (EnemyTurnLastTime() < 0.8f && Percent() < EnemyPara->Enemy_AttackValue) EnemyAttackDecide();
      break;
    case EnemyMove_Status::ENEMY_FAKE:
      if (EnemyAnimeEnd()) {
        EnemyMoveStatus = EnemyMove_Status::ENEMY_PRESET;
        EnemyPreSetSet();
      }
      break;
    case EnemyMove_Status::ENEMY_SET1_4:
      // The strike itself starts in the next frame, when the switch reaches the new status.
      if (EnemyAnimeEnd()) EnemyMoveStatus = EnemyMove_Status::ENEMY_ATTACK1_4;
      break;
    case EnemyMove_Status::ENEMY_CRITICALSET:
      if (EnemyAnimeEnd()) EnemyMoveStatus = EnemyMove_Status::ENEMY_CRITICAL_ATTACK;
      break;
    case EnemyMove_Status::ENEMY_DUBBLESET1:
      if (EnemyAnimeEnd()) EnemyMoveStatus = EnemyMove_Status::ENEMY_DUBBLEATTACK1;
      break;
    case EnemyMove_Status::ENEMY_ATTACK1_4:
      EnemyAttackDamage = EnemyAttackPower;
      UIc->SetTextPowE(EnemyAttackDamage);
      EnemyAttackSet(EnemyAttackR);
      EnemyMoveStatus = EnemyMove_Status::ENEMY_ATTACK_WAIT;
      break;
    case EnemyMove_Status::ENEMY_CRITICAL_ATTACK:
      EnemyAttackDamage = EnemyAttackPower + EnemyCriticalAdd;
      UIc->SetTextPowE(EnemyAttackDamage);
      EnemyCrithicalAttackSet();
      EnemyMoveStatus = EnemyMove_Status::ENEMY_ATTACK_WAIT;
      break;
    case EnemyMove_Status::ENEMY_DUBBLEATTACK1:
      EnemyAttackDamage = EnemyAttackPower;
      UIc->SetTextPowE(EnemyAttackDamage);
      EnemyDubbleAttack1Set();
      EnemyMoveStatus = EnemyMove_Status::ENEMY_ATTACK_WAIT;
      break;
    case EnemyMove_Status::ENEMY_ATTACK_WAIT:
      if (!EnemyAnimeEnd()) break;
      if (EnemyAttackMode == 2) {
        // The second strike of a double attack.
        EnemyAttackMode = 0;
        EnemyAttackDamage = EnemyAttackPower;
        UIc->SetTextPowE(EnemyAttackDamage);
        EnemyAttackSet(EnemyAttackR);
      } else {
        EnemyMoveStatus = EnemyMove_Status::ENEMY_PRESET;
        EnemyPreSetSet();
        UIc->SetTextAttackE("-------");
      }
      break;
    case EnemyMove_Status::ENEMY_DAMAGE:
      if (EnemyAnimeEnd()) {
        EnemyMoveStatus = EnemyMove_Status::ENEMY_PRESET;
        EnemyPreSetSet();
        UIc->SetTextAttackE("-------");
      }
      break;
    default: break;
  }
}

void BattleMain::ResolveBlow() {
  if (PlayerMoveStatus == PlayerMove_Status::PLAYER_REVATTACK) {
    // While the counter window is open the rival's strike does no damage.
    if (ResultCritical != 1) return;
    AttackContinuousCount += 1;
    CriticalContinuousCount += 1;
    PlayerCriticalSet();
    EnemyCriticalDamageSet();
    if (AdC) AdC->SetBattleSE(2);
    PlayerMoveStatus = PlayerMove_Status::PLAYER_ATTACKWAIT;
    // Replaces the damage set by the sampler with a fixed value: power 50 and bonus 20 give 50 +
    // 24 = 74.
    PlayerAttackDamage = PlayerAttackPower + PlayerCriticalAdd * 1.2f;
    float r = EnemyHitPoint - PlayerAttackDamage;
    if (r <= 0) {
      StageStatus = STAGE_STATUS::PLAYER_WIN;
      // Adds one and a half times the current score, so 1000 becomes 2500.
      Score += Trunc(static_cast<float>(Score) * 1.5f);
      scr->SetScore(Score);
      ECon->Icon_Change(0);
    } else {
      EnemyHitPoint = r;
      ECon->Icon_Change(EnemyHitPoint);
      UIc->SetTextHpE(EnemyHitPoint);
      Score += Trunc(PlayerAttackPower * 4);
      scr->SetScore(Score);
      // Leaving ENEMY_ATTACK_WAIT breaks off the rival's strike, so ResolveBlow is not called
      // again for it.
      EnemyMoveStatus = EnemyMove_Status::ENEMY_DAMAGE;
    }
    return;
  }
  // Every strike is decided in its first frame.
  if (EnemyAttackMotion != 1 || EnemyAnimeCount > 2) return;
  // Having guarded is not enough: PlayerAnimeLastTime must be 0.5 or less for the guard motion,
  // otherwise the strike lands in spite of it.
  if (PlayerGurdMotion == 1 && PlayerAnimeLastTime() <= 0.5f) {
    // The first strike of a double attack shows no miss motion when blocked, because the second
    // follows once its animation ends.
    if (EnemyAttackMode != 2) {
      EnemyMissSet();
      if (AdC) AdC->SetBattleSE(4);
    }
    // Marks the strike as judged. For a blocked double attack no new motion clears the flag, so
    // without this line the same strike could be judged again in the next frame.
    EnemyAttackMotion = 0;
    return;
  }
  EnemyAttackMotion = 0;
  if (EnemyAttackMode == 1) {
    EnemyAttackDamage = EnemyAttackPower + EnemyCriticalAdd;
    UIc->SetTextPowE(EnemyAttackDamage);
    PlayerDamageCSet();
    if (AdC) AdC->SetBattleSE(5);
  } else {
    EnemyAttackDamage = EnemyAttackPower;
    UIc->SetTextPowE(EnemyAttackDamage);
    PlayerDamageSet();
    if (AdC) AdC->SetBattleSE(3);
  }
  // Also takes the heroine out of PLAYER_INPUT, so a guard gesture is refused until GuardMachine
  // sees her damage motion end.
  PlayerMoveStatus = PlayerMove_Status::PLAYER_DAMAGE;
  float r = PlayerHitPoint - EnemyAttackDamage;
  // As with a counter, a lethal strike leaves PlayerHitPoint unwritten: 20 points against 30
  // damage give -10, and only the stage status and the icon show the defeat.
  if (r <= 0) {
    StageStatus = STAGE_STATUS::PLAYER_LOSE;
    PCon->Icon_Change(0);
  } else {
    PlayerHitPoint = r;
    PCon->Icon_Change(PlayerHitPoint);
    UIc->SetTextHpP(PlayerHitPoint);
  }
}
