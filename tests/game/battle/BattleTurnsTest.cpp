// The heroine's and the rival's turn machines at the edges that decide a duel.
#include "BattleFixture.h"
#include "engine/core/Random.h"

namespace {

using battle_test::BattleFixture;
using engine::Vector3;

// Drives a duel through its edge cases by writing the battle's status fields and counters
// directly, stepping frames and reading back hit points, score, states and motion names. Cases
// start in the heroine's turn with a slowed gauge, and ToRivalTurn moves on to a rival's turn in
// which the case itself starts the attacks. Touches go through Down, MoveBy and Up, each of which
// takes one frame, while Judge and WindUp skip the play that normally leads to a judged swipe or a
// strike. Stage, hit points and gauge are shared by all helpers, so a loop over several cases must
// restore whatever the case before it changed.
struct Turns : BattleFixture {
  Vector3 pointer;
  void SetUp() override {
    Open(0);
    ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
    battle->GageAnime->speed = 0.01f;  // the turn lasts while a case runs
  }
  // The rival's turn with a rival that attacks only when a case says so.
  void ToRivalTurn() {
    // Cleared before the gauge ends, so no frame of the rival's turn runs with the old attack
    // value.
    battle->EnemyPara->Enemy_AttackValue = 0;
    EndGauge();
    ASSERT_TRUE(StepTo(STAGE_STATUS::ENEMY_TURN));
    // Slowed once more after the change of turn, so that this turn also lasts as long as the case
    // needs.
    battle->GageAnime->speed = 0.01f;
  }
  void Down(Vector3 at) {
    pointer = at;
    h->Press(at);
    h->Step();
  }
  // Moves relative to the last point and takes one frame, so dx is the distance covered in that
  // frame. Two calls with -60 are two samples 60 apart, not one stroke of 120.
  void MoveBy(float dx, float dy = 0) {
    pointer = pointer + Vector3{dx, dy, 0};
    h->Move(pointer);
    h->Step();
  }
  void Up() {
    h->Release();
    h->Step();
  }
  // Judges a finished swipe with the given flags and damage.
  void Judge(int hit, int critical, float damage) {
    battle->ResultHit = hit;
    battle->ResultCritical = critical;
    battle->ResultOut = 0;
    battle->PlayerAttackDamage = damage;
    // Set after the results, because the next frame judges whatever the result fields hold.
    // ResultOut is cleared above so that an earlier out-zone swipe cannot decide this one.
    battle->PlayerStatus = P_TURN::PLAYER_ATTACKCHECK;
    h->Step();
  }
  // Waits for the blow's motion to end and the next frame's stun check.
  void WaitForNoTouch() {
    ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerStatus == P_TURN::PLAYER_NOTOUCH; }));
    // This frame may already move the status on: after a third critical in a row it reads
    // PLAYER_PIYO when the helper returns.
    h->Step();
  }
  // A rush under way, the finger held on the rival.
  void InRush() {
    battle->PlayerStatus = P_TURN::PLAYER_OUHUKU;
    battle->piyo_flg = true;
    battle->GageAnime->Play("RushTurn", 0, 0);
    battle->GageAnime->speed = 0.01f;
    // From this start value the first stroke that counts is one to the left.
    battle->Ohhuku_Vec = 1;
    battle->PlayerRStatus = PlayerRush_Status::P_RUSH_NOTOUCH;
    // Pressed only after the rush status is P_RUSH_NOTOUCH, since it is this new touch that turns
    // it into P_RUSH_SWIPE.
    Down({0, 0, 0});
    ASSERT_EQ(battle->PlayerRStatus, PlayerRush_Status::P_RUSH_SWIPE);
  }
  // A wind-up of the given kind that ends in a few frames.
  void WindUp(EnemyMove_Status kind, int mode) {
    battle->EnemyAttackMode = mode;
    battle->EnemyMoveStatus = kind;
    // The double attack has its own starting call. The other kinds start through EnemySetSet,
    // whose result has to be kept in EnemyAttackR.
    if (kind == EnemyMove_Status::ENEMY_DUBBLESET1)
      battle->EnemyDubbleSet();
    else
      battle->EnemyAttackR = battle->EnemySetSet();
  }
  // Guards with a quick stroke to the right when the rival's motion has `frames` left.
  void GuardBefore(int frames) {
    ASSERT_TRUE(h->StepUntil([&] {
      auto info = battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0);
      // The share of the clip still to play, times its length in seconds, divided by the playing
      // speed, at 60 frames a second. A one-second clip at 0.9 has 6 frames left at speed 1 and 3
      // at speed 2.
      return (1 - info.normalizedTime) * info.length / battle->EnemyAnimator->speed * 60 <= static_cast<float>(frames);
    }));
    // The press and the stroke take a frame each, so with 6 frames left about 4 remain once the
    // guard stroke is made.
    Down({-100, -300, 0});
    MoveBy(150);
  }
};

TEST_F(Turns, AHitOfExactlyTheRemainingHitPointsWins) {
  struct Case {
    float hp, damage;
    bool wins;
  } cases[] = {{130, 130, true}, {130, 129.5f, false}, {40, 200, true}};
  for (const Case& c : cases) {
    // Opens a new battle for each case, because a case that wins leaves the stage in PLAYER_WIN.
    SetUp();
    battle->EnemyHitPoint = c.hp;
    battle->Score = 0;
    Judge(1, 0, c.damage);
    EXPECT_EQ(battle->StageStatus == STAGE_STATUS::PLAYER_WIN, c.wins) << c.hp << " - " << c.damage;
    // The score takes the full damage, cut to a whole number: 130 gives 390, 129.5 gives 388 (from
    // 388.5), and 200 gives 600 although only 40 hit points were left.
    EXPECT_EQ(battle->Score, static_cast<int>(c.damage * 3));  // the first hit in a row scores D x 3
    // A winning hit is not subtracted, so 130 stays 130, while the hit of 129.5 leaves 0.5.
    EXPECT_FLOAT_EQ(battle->EnemyHitPoint, c.wins ? c.hp : c.hp - c.damage);
  }
}

TEST_F(Turns, ALosingBlowLeavesTheHeroinesHitPointsAndClearsHerIcons) {
  // The rival's counter to a slap into the out zone, and a rival strike that lands.
  battle->PlayerHitPoint = 50;
  battle->EnemyMissReverse = 0;
  battle->ResultHit = 0;
  battle->ResultOut = 1;
  battle->PlayerStatus = P_TURN::PLAYER_ATTACKCHECK;
  // A fixed seed makes random rolls in the next frames come out the same on every run.
  engine::Random::InitState(7);
  h->Step(2);
  ASSERT_EQ(battle->StageStatus, STAGE_STATUS::PLAYER_LOSE);
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, 50);

  Open(0);
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  ToRivalTurn();
  // Few enough for a single strike to take them all.
  battle->PlayerHitPoint = 50;
  WindUp(EnemyMove_Status::ENEMY_SET1_4, 0);
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_LOSE, 200));
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, 50);
  h->Step();
  // The icon wilts although PlayerHitPoint still reads 50, so after a defeat the icon row and the
  // hit points disagree on purpose.
  EXPECT_EQ(battle->PCon->HpIcon[0]->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).name,
            "flower_end");
}

TEST_F(Turns, ThreeCriticalsStunWhileAWeakSwipeResetsOnlyTheirCount) {
  // Puts the swipes of 20 above the limit and the one of 5 below it.
  battle->LowerAttackDamageLimit = 10;
  Judge(1, 1, 20);
  WaitForNoTouch();
  Judge(1, 1, 20);
  WaitForNoTouch();
  EXPECT_EQ(battle->CriticalCount, 2);
  float damage = battle->piyo_count;
  // Each critical adds its damage plus PlayerCriticalAdd to the sum kept in piyo_count.
  EXPECT_FLOAT_EQ(damage, 2 * (20 + battle->PlayerCriticalAdd));
  Judge(1, 0, 5);  // a weak hit
  EXPECT_EQ(battle->CriticalCount, 0);
  EXPECT_FLOAT_EQ(battle->piyo_count, damage);
  EXPECT_EQ(battle->AttackContinuousCount, 0);
  WaitForNoTouch();
  // The two criticals before the weak hit no longer count, so three new ones are needed. The
  // status check at the start of each round shows that the stun does not come early.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(battle->PlayerStatus, P_TURN::PLAYER_NOTOUCH) << i;
    Judge(1, 1, 20);
    WaitForNoTouch();
  }
  EXPECT_EQ(battle->PlayerStatus, P_TURN::PLAYER_PIYO);
  EXPECT_LT(battle->piyo_count + 1, battle->GetPiyoDamage() + 1);
  EXPECT_EQ(battle->CriticalCount, 0);
  EXPECT_EQ(battle->GageAnime->GetCurrentAnimatorStateInfo(0).name, "RushTurn");
}

TEST_F(Turns, RushStrokesMustPassFortyAndAlternate) {
  struct Case {
    const char* what;
    std::vector<float> strokes;
    int slaps;
  } cases[] = {
      {"exactly 40 to the left is no stroke", {-40}, 0}, {"just past 40 to the left", {-41}, 1},
      {"the first stroke must go left", {60, 60}, 0},    {"two to the left make one slap", {-60, -60}, 1},
      {"left, right, left", {-60, 120, -120}, 3},        {"exactly 40 to the right after a left", {-60, 40}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InRush();
    battle->BintaContinuousCount = 0;
    // Filled up again so that no case empties the rival, which would change the course of the
    // rush.
    battle->EnemyHitPoint = 1000;
    // One frame per stroke. For -60, 120, -120 the direction changes each time and all three slap,
    // while the second -60 in a row repeats the direction and is ignored.
    for (float dx : c.strokes) MoveBy(dx);
    EXPECT_EQ(battle->BintaContinuousCount, c.slaps);
    EXPECT_FLOAT_EQ(battle->EnemyHitPoint, 1000 - c.slaps * battle->PlayerPara->Binta_Power);
    // Lifts the finger so that the press in the next InRush is a new touch.
    Up();
  }
}

TEST_F(Turns, ARushThatEmptiesTheRivalWaitsForTheGaugeBeforeTheFinish) {
  InRush();
  battle->EnemyHitPoint = 5;
  MoveBy(-60);
  EXPECT_FLOAT_EQ(battle->EnemyHitPoint, 0);
  // Emptying the rival does not end the rush: the status holds until the gauge has run out.
  h->Step(5);
  EXPECT_EQ(battle->PlayerStatus, P_TURN::PLAYER_OUHUKU);
  EndGauge();
  h->Step();
  EXPECT_EQ(battle->PlayerStatus, P_TURN::PLAYER_PRETODOME);
  // One icon is kept for the finishing blow although the hit points are 0.
  EXPECT_EQ(battle->ECon->IconCount, 1);
  EXPECT_TRUE(battle->RushEnd_Flg);
  ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerStatus == P_TURN::PLAYER_TODOME; }, 40));
  // The finishing stroke must pass 80 to the left in one frame.
  Up();
  Down({200, 0, 0});
  // From 200 to 120 is exactly 80, which is not enough. The next move, from 120 to 39, covers 81
  // and lands.
  MoveBy(-80);
  EXPECT_EQ(battle->PlayerStatus, P_TURN::PLAYER_TODOME);
  // Read just before the blow, which triples the whole score.
  int score = battle->Score;
  MoveBy(-81);
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::PLAYER_WIN_RUSH);
  EXPECT_EQ(battle->Score, score * 3);
}

TEST_F(Turns, AMissedFinishingBlowEndsTheTurnAndTheNextRealHitWins) {
  battle->EnemyHitPoint = 0;
  battle->piyo_flg = true;
  battle->RushEnd_Flg = true;
  battle->PlayerStatus = P_TURN::PLAYER_TODOME;
  battle->PlayerRStatus = PlayerRush_Status::P_RUSH_NOTOUCH;
  // The wait counts from zero here. After 178 frames the blow is still possible, and within 10
  // more the turn has passed to the rival.
  battle->WaitTime = 0;
  h->Step(178);
  EXPECT_EQ(battle->PlayerStatus, P_TURN::PLAYER_TODOME);
  ASSERT_TRUE(StepTo(STAGE_STATUS::ENEMY_TURN, 10));
  EXPECT_FALSE(battle->piyo_flg);
  EXPECT_FALSE(battle->RushEnd_Flg);
  // The rival fights on with 0 hit points, which is why the smallest hit that is not weak wins
  // below.
  EXPECT_FLOAT_EQ(battle->EnemyHitPoint, 0);
  battle->EnemyPara->Enemy_AttackValue = 0;
  EndGauge();
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  Judge(1, 0, battle->LowerAttackDamageLimit);
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::PLAYER_WIN);
}

TEST_F(Turns, AGuardBlocksOnlyInTheFirstHalfOfItsMotion) {
  ToRivalTurn();
  for (float guardTime : {0.0f, 0.5f, 0.52f}) {
    SCOPED_TRACE(guardTime);
    battle->PlayerHitPoint = 500;
    battle->PlayerMoveStatus = PlayerMove_Status::PLAYER_GURD;
    battle->PlayerGuardSet();
    // Places the guard motion at the chosen point, so the frame that judges the strike sees
    // exactly that time.
    battle->PlayerAnimator->Play("P_Guard", 0, guardTime);
    battle->EnemyAttackMode = 0;
    battle->EnemyMoveStatus = EnemyMove_Status::ENEMY_ATTACK1_4;
    h->Step();
    // The middle itself still blocks: 0.5 holds and 0.52 takes the full EnemyAttackPower.
    bool blocked = guardTime <= 0.5f;
    EXPECT_FLOAT_EQ(battle->PlayerHitPoint, blocked ? 500 : 500 - battle->EnemyAttackPower);
    EXPECT_EQ(battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0).name, blocked ? "R_Miss" : "R_Attack0");
    // Lets the rival's motion finish before the next case. The guard status is then reset by hand.
    ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyMoveStatus == EnemyMove_Status::ENEMY_PRESET; }, 200));
    battle->PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
  }
}

TEST_F(Turns, AFeintKeepsTheHeroineInGuardAndTheNextStrikeLands) {
  ToRivalTurn();
  battle->EnemyMoveStatus = EnemyMove_Status::ENEMY_FAKE;
  battle->EnemyAttackMode = 3;
  battle->EnemyFakeSet();
  Down({-100, -300, 0});
  MoveBy(150);
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_GURD);
  Up();
  ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyMoveStatus == EnemyMove_Status::ENEMY_PRESET; }, 200));
  // Neither lifting the finger nor the end of the feint takes her out of guard.
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_GURD);
  float hp = battle->PlayerHitPoint;
  WindUp(EnemyMove_Status::ENEMY_SET1_4, 0);
  ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerMoveStatus == PlayerMove_Status::PLAYER_DAMAGE; }, 200));
  // Being in the guard status is not enough to block: the strike takes its full power.
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, hp - battle->EnemyAttackPower);
}

TEST_F(Turns, ABlockedDoubleAttackNeedsANewTouchToGuardTheSecondStrike) {
  ToRivalTurn();
  float hp = battle->PlayerHitPoint;
  WindUp(EnemyMove_Status::ENEMY_DUBBLESET1, 2);
  GuardBefore(6);
  ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyMoveStatus == EnemyMove_Status::ENEMY_ATTACK_WAIT; }, 60));
  h->Step();
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, hp);
  EXPECT_EQ(battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0).name, "R_Double1");  // no miss motion
  ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerMoveStatus == PlayerMove_Status::PLAYER_INPUT; }, 60));
  // The mode stays at 2 while the second strike is still to come and returns to 0 when the attack
  // is over.
  ASSERT_EQ(battle->EnemyAttackMode, 2);
  MoveBy(-150);
  MoveBy(150);  // the same touch: no second guard
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_INPUT);
  // Without lifting the finger first, the stroke in GuardBefore would still belong to the old
  // touch.
  Up();
  GuardBefore(6);
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_GURD);
  ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyAttackMode == 0; }, 60));
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, hp);
  EXPECT_EQ(battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0).name, "R_Miss");
}

// Reaches the counter window by really blocking a strike, since PLAYER_REVATTACK follows from a
// guard in time. The finger is lifted before the window opens, so that Slash starts with a touch
// of its own.
struct Counter : Turns {
  // Blocks a single strike and waits for the counter window.
  void OpenWindow() {
    ToRivalTurn();
    battle->RefreshLines();  // the segments as the heroine's turn left them
    WindUp(EnemyMove_Status::ENEMY_SET1_4, 0);
    GuardBefore(6);
    Up();
    ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerMoveStatus == PlayerMove_Status::PLAYER_REVATTACK; }, 90));
  }
  Vector3 Critical() { return (battle->HitLine_Critical[0] + battle->HitLine_Critical[1]) / 2; }
  // A fast stroke to the left through a point (no sample lands on it).
  void Slash(Vector3 through) {
    // The samples lie at 200, 50 and -200 from the point, so the last move crosses it between two
    // samples. Only a test of the whole segment can find the hit.
    Down(through + Vector3{200, 0, 0});
    MoveBy(-150);
    MoveBy(-250);
    Up();
  }
};

TEST_F(Counter, OnlyTheCriticalSpotCountersWhileTheStrikePlays) {
  OpenWindow();
  float hp = battle->EnemyHitPoint;
  int score = battle->Score;
  // Across the cheek but away from the critical spot: nothing.
  Vector3 cheek = (battle->HitLine_Hit[0] + battle->HitLine_Hit[1]) / 2;
  // Moved 100 along y, the stroke still crosses the cheek line and sets ResultHit, but the window
  // stays open and no damage is done.
  Slash(cheek + Vector3{0, 100, 0});
  EXPECT_EQ(battle->ResultHit, 1);
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_REVATTACK);
  EXPECT_FLOAT_EQ(battle->EnemyHitPoint, hp);
  // Through the critical spot.
  battle->PlayerStatusRev = E_TURN_RV::PLAYER_NOTOUCH_RV;
  Slash(Critical());
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_ATTACKWAIT);
  EXPECT_FLOAT_EQ(battle->EnemyHitPoint, hp - (battle->PlayerAttackPower + battle->PlayerCriticalAdd * 1.2f));
  // The score counts only the attack power, four times over, without the critical bonus that the
  // damage includes.
  EXPECT_EQ(battle->Score, score + static_cast<int>(battle->PlayerAttackPower * 4));
  EXPECT_EQ(battle->EnemyMoveStatus, EnemyMove_Status::ENEMY_DAMAGE);
}

TEST_F(Counter, ACounterThatEmptiesTheRivalWinsWithHalfTheScoreAdded) {
  OpenWindow();
  battle->EnemyHitPoint = 100;
  battle->Score = 333;
  Slash(Critical());
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::GAME_ENDWAIT_WIN);
  // The score grows by one and a half times itself: 333 x 1.5 is 499.5, cut to 499, for 832 in
  // all.
  EXPECT_EQ(battle->Score, 333 + 499);
}

TEST_F(Turns, NoAttackStartsPastEightyPercentOfTheGauge) {
  ToRivalTurn();
  // The highest chance, so that the gauge alone decides. At 0.81 ten frames pass without an
  // attack, and at 0.79 the next frame starts one.
  battle->EnemyPara->Enemy_AttackValue = 100;
  battle->GageAnime->Play("EnemyTurn", 0, 0.81f);
  h->Step(10);
  EXPECT_EQ(battle->EnemyMoveStatus, EnemyMove_Status::ENEMY_PRESET);
  battle->GageAnime->Play("EnemyTurn", 0, 0.79f);
  h->Step();
  EXPECT_NE(battle->EnemyMoveStatus, EnemyMove_Status::ENEMY_PRESET);
}

TEST_F(Turns, MismatchedWindUpAndStrikeTablesUseTheFirstStrike) {
  EnemyParamator& e = *battle->EnemyPara;
  ASSERT_EQ(e.Set_A_n.size(), 2u);
  ASSERT_EQ(e.Attack_A_n.size(), 2u);
  battle->EnemyAttackSet(1);
  EXPECT_EQ(battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0).name, "R_Attack1");
  EXPECT_EQ(battle->EnemyAttackMotion, 1);
  // Leaves one wind-up against two strikes. Strike 1 still exists in its own table, yet the
  // unequal lengths make the battle fall back to strike 0.
  e.Set_A_n.pop_back();
  battle->EnemyAttackSet(1);
  EXPECT_EQ(battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0).name, "R_Attack0");
}

}  // namespace
