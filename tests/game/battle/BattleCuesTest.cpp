// What the duel shows around the blows and at its end: a strike that lands on the heroine is told
// apart from one she blocks, and the turn's hints leave once the duel is decided.
#include "BattleFixture.h"
#include "battle/BattleCues.h"

namespace {

using battle_test::BattleFixture;
using battle_test::StubBattle;
using engine::GameObject;

// Runs the first stage with the battle's own turn machines, since Open gets no stub here. The
// cases write a status into the battle by hand, step the harness, then compare the marks' animator
// with what the battle did to the heroine. The marks pointer belongs to the scene just opened, so
// a case that calls Open again would have to look it up again.
struct Cues : BattleFixture {
  BlowMarks* marks = nullptr;
  void SetUp() override {
    Open(0);
    ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
    // Slowed after the turn is reached, because a turn starts its gauge at the turn's own speed.
    battle->GageAnime->speed = 0.01f;  // the turn lasts while a case runs
    GameObject* go = GameObject::Find("BlowMarks");
    ASSERT_NE(go, nullptr);
    marks = go->GetComponent<BlowMarks>();
    ASSERT_TRUE(marks && marks->Marks);
  }
  // The rival's turn with a rival that attacks only when a case says so.
  void ToRivalTurn() {
    battle->EnemyPara->Enemy_AttackValue = 0;
    // EndGauge replays the gauge's state from 1.01, past its end, so the slowed speed does not
    // hold up the change of turn. The new turn is then slowed in the same way.
    EndGauge();
    ASSERT_TRUE(StepTo(STAGE_STATUS::ENEMY_TURN));
    battle->GageAnime->speed = 0.01f;
  }
  std::string Shown() const { return marks->Marks->GetCurrentAnimatorStateInfo(0).name; }
  // Reads the part's own active flag. A name that is not found counts as hidden.
  bool Visible(const char* part) const {
    engine::Transform* t = marks->transform()->Find(part);
    return t && t->gameObject()->activeSelf();
  }
  float FlashAlpha() const {
    return marks->transform()->Find("Flash")->gameObject()->GetComponent<engine::Image>()->color.a;
  }
  // Starts a strike of the given kind this frame, the heroine guarding from `guardTime` of her
  // guard motion (negative: not guarding).
  void Strike(EnemyMove_Status strike, int mode, float guardTime) {
    // Refilled before each strike, so a value below 500 afterwards means that this strike hit.
    battle->PlayerHitPoint = 500;
    if (guardTime >= 0) {
      battle->PlayerMoveStatus = PlayerMove_Status::PLAYER_GURD;
      battle->PlayerGuardSet();
      // Played after PlayerGuardSet so that the motion stands at guardTime, a fraction of its
      // length: 0.1 is a tenth of the way in.
      battle->PlayerAnimator->Play("P_Guard", 0, guardTime);
    } else {
      // Drops a guard left over from an earlier case.
      battle->PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
    }
    battle->EnemyAttackMode = mode;
    battle->EnemyMoveStatus = strike;
    // The battle judges the strike within this one frame, so the hit points and the mark can be
    // read as soon as Strike returns.
    h->Step();
  }
};

// The two single-strike guard cases bracket the guard's time limit: a guard at 0.1 of its motion
// blocks, one at 0.52 no longer does.
TEST_F(Cues, AStrikeThatLandsFlashesRedAndMarksHerWhileOneSheBlocksShowsTheBlockedMark) {
  ToRivalTurn();
  struct Case {
    const char* what;
    EnemyMove_Status strike;
    int mode;
    float guardTime;
    bool lands;
    const char* shown;
  } cases[] = {
      {"a normal strike, no guard", EnemyMove_Status::ENEMY_ATTACK1_4, 0, -1, true, "Landed"},
      {"a critical strike, no guard", EnemyMove_Status::ENEMY_CRITICAL_ATTACK, 1, -1, true, "LandedCritical"},
      {"a guard in time", EnemyMove_Status::ENEMY_ATTACK1_4, 0, 0.1f, false, "Blocked"},
      {"a guard too late", EnemyMove_Status::ENEMY_ATTACK1_4, 0, 0.52f, true, "Landed"},
      {"a double attack's first strike, guarded", EnemyMove_Status::ENEMY_DUBBLEATTACK1, 2, 0.1f, false, "Blocked"},
      {"a double attack's first strike, not guarded", EnemyMove_Status::ENEMY_DUBBLEATTACK1, 2, -1, true, "Landed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Strike(c.strike, c.mode, c.guardTime);
    // Checked first and fatally, since the marks can only be compared once the battle has judged
    // the strike as the case expects.
    ASSERT_EQ(battle->PlayerHitPoint < 500, c.lands) << "the battle's own judgement";
    EXPECT_EQ(Shown(), c.shown);
    // The animator enters its state in the frame of the strike; the parts and the flash are read
    // three frames into it.
    h->Step(3);
    EXPECT_EQ(Visible("Impact"), c.lands);
    EXPECT_EQ(Visible("Blocked"), !c.lands);
    if (c.lands) {
      EXPECT_GT(FlashAlpha(), 0.5f) << "the screen's edges flash red";
    } else {
      EXPECT_EQ(FlashAlpha(), 0);
    }
    ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyMoveStatus == EnemyMove_Status::ENEMY_PRESET; }, 200));
    battle->EnemyMoveStatus = EnemyMove_Status::ENEMY_PRESET;
    // Sixty frames let the mark play out, so the next case starts with neither part showing.
    h->Step(60);
    EXPECT_FALSE(Visible("Impact"));
    EXPECT_FALSE(Visible("Blocked"));
  }
  auto* word = marks->transform()->Find("Blocked/Text")->gameObject()->GetComponent<engine::Text>();
  EXPECT_EQ(word->text, "Blocked!");
}

// Writes each outcome of a swipe into PlayerStatus without any pointer input and lets the real
// turn machine play it. Waiting for PLAYER_NOTOUCH lets one outcome finish before the next is
// written.
TEST_F(Cues, TheRivalsCounterBlowInHerOwnTurnLandsOnHerAndHerOwnSlapsMarkNothing) {
  battle->PlayerStatus = P_TURN::PLAYER_SUCESS;  // her slap lands on the rival
  h->Step(3);
  EXPECT_EQ(Shown(), "MarksIdle");
  ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerStatus == P_TURN::PLAYER_NOTOUCH; }, 200));
  battle->PlayerStatus = P_TURN::PLAYER_MISS;  // the rival dodges
  h->Step(3);
  EXPECT_EQ(Shown(), "MarksIdle");
  ASSERT_TRUE(h->StepUntil([&] { return battle->PlayerStatus == P_TURN::PLAYER_NOTOUCH; }, 200));
  // Read just before the counter blow, so that the drop is measured from here and not from the
  // start of the turn.
  float hp = battle->PlayerHitPoint;
  battle->PlayerStatus = P_TURN::PLAYER_DAMAGE;  // the rival counters a bad slap
  h->Step();
  ASSERT_LT(battle->PlayerHitPoint, hp);
  EXPECT_EQ(Shown(), "Landed");
}

TEST_F(Cues, AFeintOrAWindUpMarksNothing) {
  ToRivalTurn();
  battle->EnemyMoveStatus = EnemyMove_Status::ENEMY_FAKE;
  battle->EnemyAttackMode = 3;
  battle->EnemyFakeSet();
  ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyMoveStatus == EnemyMove_Status::ENEMY_PRESET; }, 200));
  battle->EnemyMoveStatus = EnemyMove_Status::ENEMY_SET1_4;
  battle->EnemyAttackR = battle->EnemySetSet();
  // Stops in the frame where the wind-up turns into the strike. A strike is judged by a frame that
  // runs in this status, and none has run yet.
  ASSERT_TRUE(h->StepUntil([&] { return battle->EnemyMoveStatus == EnemyMove_Status::ENEMY_ATTACK1_4; }, 200));
  EXPECT_EQ(Shown(), "MarksIdle");
}

// Turn machines that do nothing: the gauge alone ends each turn.
void Idle(StubBattle& b) {
  // Empty functions, not null ones: StubBattle falls back to BattleMain's own machine when a
  // function is unset.
  b.playerTurn = [](StubBattle&) {};
  b.enemyTurn = [](StubBattle&) {};
}

struct DuelEnd : BattleFixture {
  void SetUp() override { Open(0, 1, Idle); }
  bool Shows(const engine::Ref<engine::Animator>& a) const { return a->gameObject()->activeSelf(); }
  bool BannerShows() const { return battle->UIc->GuideConsole->activeSelf(); }
};

TEST_F(DuelEnd, TheFirstStagesHintsAndTheTurnBannerLeaveWhenTheDuelIsDecidedInItsFirstTurns) {
  struct Case {
    const char* what;
    STAGE_STATUS turn, end;
  } cases[] = {
      {"a win in her first turn", STAGE_STATUS::PLAYER_TURN, STAGE_STATUS::PLAYER_WIN},
      {"a win by the finishing blow", STAGE_STATUS::PLAYER_TURN, STAGE_STATUS::PLAYER_WIN_RUSH},
      {"a critical counter that wins in the rival's turn", STAGE_STATUS::ENEMY_TURN, STAGE_STATUS::PLAYER_WIN},
      {"a loss in the rival's turn", STAGE_STATUS::ENEMY_TURN, STAGE_STATUS::PLAYER_LOSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case has ended its duel, so each one needs a new battle. The hint below is
    // bound inside the loop because Open replaces the battle that holds it.
    Open(0, 1, Idle);
    ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
    if (c.turn == STAGE_STATUS::ENEMY_TURN) {
      EndGauge();
      ASSERT_TRUE(StepTo(STAGE_STATUS::ENEMY_TURN));
    }
    h->Step(30);
    const auto& hint = c.turn == STAGE_STATUS::PLAYER_TURN ? battle->Guide1Animator : battle->Guide2Animator;
    ASSERT_TRUE(Shows(hint)) << "the first stage's hint of this turn";
    ASSERT_TRUE(BannerShows());
    battle->StageStatus = c.end;
    h->Step();
    // One frame must be enough, and both hints are checked, not just the one that belongs to this
    // turn.
    EXPECT_FALSE(Shows(battle->Guide1Animator));
    EXPECT_FALSE(Shows(battle->Guide2Animator));
    EXPECT_FALSE(BannerShows());
    ASSERT_TRUE(StepTo(STAGE_STATUS::GAME_ENDWAIT, 900));
    h->Step(60);
    EXPECT_FALSE(Shows(hint)) << "still gone on the result";
    EXPECT_FALSE(BannerShows());
  }
}

// Counterpart of the test above: 120 frames into an undecided turn both still show, so it is the
// end state that removes them there and not the passing of time.
TEST_F(DuelEnd, InPlayTheHintsAndTheBannerStay) {
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  h->Step(120);
  EXPECT_TRUE(Shows(battle->Guide1Animator));
  EXPECT_TRUE(BannerShows());
}

}  // namespace
