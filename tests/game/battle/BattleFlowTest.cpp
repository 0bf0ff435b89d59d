// The stage machine of the duel with stand-in turn machines: set-up, hints, turn changes, the
// end of the duel and its three exits, the continue bonus and the share button.
#include <limits>

#include "BattleFixture.h"
#include "engine/platform/PlayerPrefs.h"

namespace {

using battle_test::BattleFixture;
using battle_test::StubBattle;

// Turn machines that do nothing: the gauge alone ends each turn.
void Idle(StubBattle& b) {
  // Both must be set, even though they do nothing, because an unset function hands the turn to
  // BattleMain's own machine.
  b.playerTurn = [](StubBattle&) {};
  b.enemyTurn = [](StubBattle&) {};
}

// Drives the stage machine without any fighting: EndGauge ends a turn, and writing StageStatus
// decides the duel. Tests that need another stage or a clean start call Open again, which replaces
// the battle, the recorded events and the stored settings.
struct Flow : BattleFixture {
  void SetUp() override { Open(0, 1, Idle); }
  // Counts the events recorded since the last Open, which resets the list; each match adds one.
  int Events(const std::string& name) {
    int n = 0;
    for (auto& e : engine::Analytics::Events()) n += e["event"] == name;
    return n;
  }
  // Ends the duel from the heroine's turn with the given end state and waits for the leave button.
  void Decide(STAGE_STATUS end) {
    // A failed ASSERT returns from this helper only, so the calling test goes on to its next line.
    ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
    battle->StageStatus = end;
    ASSERT_TRUE(StepTo(STAGE_STATUS::GAME_ENDWAIT, 900));
  }
  // Calls the button's handler directly, so the press needs no pointer position.
  void PressLeave() { battle->UIc->LoadSceneButton->OnButtonPressed(); }
};

TEST_F(Flow, TheStageIsBuiltFromTheFightersAndTheFirstTurnWaitsForTheHud) {
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::FIRSTSTAGE);
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, battle->PlayerPara->Player_HP);
  EXPECT_FLOAT_EQ(battle->EnemyHitPoint, battle->EnemyPara->Enemy_MAX_HP);
  EXPECT_FLOAT_EQ(battle->EnemyTurnSpeed, battle->EnemyPara->EnemtTurnSpeed);
  // The total is checked as well as the name, so an extra event of another kind at the start would
  // fail too.
  EXPECT_EQ(engine::Analytics::Events().size(), 1u);
  EXPECT_EQ(Events("level_start"), 1);
  EXPECT_FALSE(battle->UIc->TweetButton->gameObject()->activeSelf());
  EXPECT_FALSE(battle->UIc->LoadSceneButton->gameObject()->activeSelf());
  ASSERT_TRUE(StepTo(STAGE_STATUS::CHARACTER_IN_WAIT));
  // The HUD is still off while the fighters come in and must be on by the time the first turn
  // starts.
  EXPECT_FALSE(battle->UI_ContollorSC->GetStatus());
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  EXPECT_TRUE(battle->UI_ContollorSC->GetStatus());
  EXPECT_EQ(battle->PCon->IconCount, 5);
  EXPECT_EQ(battle->TurnCount, 1);
  EXPECT_EQ(battle->GageAnime->GetCurrentAnimatorStateInfo(0).name, "PlayerTurn");
  EXPECT_FLOAT_EQ(battle->GageAnime->speed, battle->PlayerTurnSpeed);
}

TEST_F(Flow, TheGaugeEndsEachTurnUnlessARushIsUnderWay) {
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  // Stands for a rush under way: with it set, a gauge that has run out leaves the turn open, here
  // for three frames. Once it is cleared, the next frame moves to the rival's set-up and the one
  // after that to her turn.
  battle->piyo_flg = true;
  EndGauge();
  h->Step(3);
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::PLAYER_TURN);
  battle->piyo_flg = false;
  h->Step();
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::ENEMY_TURN_INIT);
  h->Step();
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::ENEMY_TURN);
  EXPECT_EQ(battle->GageAnime->GetCurrentAnimatorStateInfo(0).name, "EnemyTurn");
  EXPECT_EQ(battle->PlayerMoveStatus, PlayerMove_Status::PLAYER_INPUT);
  EXPECT_EQ(battle->EnemyMoveStatus, EnemyMove_Status::ENEMY_PRESET);
  // The rival's state when the gauge ends picks its closing motion for the next turn.
  battle->EnemyMoveStatus = EnemyMove_Status::ENEMY_ATTACK_WAIT;
  EndGauge();
  // Two frames, as in the change before: one for the set-up and one for the turn itself.
  h->Step(2);
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::PLAYER_TURN);
  // Goes up once per round and not per turn: 1 in the heroine's first turn, 2 when the turn comes
  // back to her.
  EXPECT_EQ(battle->TurnCount, 2);
  EXPECT_EQ(battle->EnemyAnimator->GetCurrentAnimatorStateInfo(0).name, "R_AttackEnd");
}

TEST_F(Flow, HintsShowOnlyInTheFirstThreeTurnsOfTheFirstStage) {
  for (int stage : {0, 1}) {
    Open(stage, 1, Idle);
    std::vector<bool> hint1, hint2;
    // Four rounds, one more than the hints last, so the round in which they stop is covered. Each
    // round notes the first hint in the heroine's turn and the second in the rival's, and checks
    // that the other one is hidden.
    for (int turn = 1; turn <= 4; ++turn) {
      ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
      hint1.push_back(battle->Guide1Animator->gameObject()->activeSelf());
      EXPECT_FALSE(battle->Guide2Animator->gameObject()->activeSelf());
      EndGauge();
      ASSERT_TRUE(StepTo(STAGE_STATUS::ENEMY_TURN));
      hint2.push_back(battle->Guide2Animator->gameObject()->activeSelf());
      EXPECT_FALSE(battle->Guide1Animator->gameObject()->activeSelf());
      EndGauge();
    }
    std::vector<bool> expected =
        stage == 0 ? std::vector<bool>{true, true, true, false} : std::vector<bool>{false, false, false, false};
    EXPECT_EQ(hint1, expected) << "stage " << stage;
    EXPECT_EQ(hint2, expected) << "stage " << stage;
  }
}

TEST_F(Flow, WinsAreCountedInTheSettingsStore) {
  // Stored before the win, so the result 3 shows that the old count is raised. The sum has no
  // stored value and starts from nothing, giving 1.
  engine::PlayerPrefs::SetInt("winCount0", 2);
  Decide(STAGE_STATUS::PLAYER_WIN);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("winCount0"), 3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("winCount_sum"), 1);
  EXPECT_EQ(Pvc()->DemoNo, 1);
  EXPECT_EQ(Pvc()->Win_Character, 0);
  // A win by the finishing blow counts under the stage the battle started with.
  Open(3, 1, Idle);
  // Differs from the stage on purpose: the win must be stored under winCount3, not winCount4, and
  // this value must stay as it is.
  Pvc()->Win_Character = 4;
  Decide(STAGE_STATUS::PLAYER_WIN_RUSH);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("winCount3"), 1);
  // Again 1 and not 2, because Open starts from an empty store.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("winCount_sum"), 1);
  EXPECT_EQ(Pvc()->Win_Character, 4);
  // A loss counts nothing.
  Open(2, 1, Idle);
  Decide(STAGE_STATUS::PLAYER_LOSE);
  // Asks for the key itself, so even a stored zero would fail.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("winCount2"));
  EXPECT_EQ(Pvc()->DemoNo, 2);
}

// Adding one to the largest int would overflow, so a counter at the limit must stay there. The two
// counters stop independently: with the stage count at the limit and a sum of 41, the sum still
// becomes 42. Negative values count up as usual, -5 to -4 and -1 to 0.
TEST_F(Flow, WinCountersStopAtTheLargestInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct Case {
    int stage, sum;          // stored before the win
    int wantStage, wantSum;  // stored after it
  } cases[] = {{kMax, kMax, kMax, kMax}, {kMax - 1, kMax, kMax, kMax}, {kMax, 41, kMax, 42}, {-5, -1, -4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " and " + std::to_string(c.sum));
    Open(1, 1, Idle);
    // Written after Open, which would otherwise clear them.
    engine::PlayerPrefs::SetInt("winCount1", c.stage);
    engine::PlayerPrefs::SetInt("winCount_sum", c.sum);
    Decide(STAGE_STATUS::PLAYER_WIN);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("winCount1"), c.wantStage);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("winCount_sum"), c.wantSum);
  }
}

TEST_F(Flow, TheDuelLeavesByItsOutcomeOnceTheMessageHasPlayed) {
  struct Case {
    int stage;
    STAGE_STATUS end;
    const char* scene;
    int demoNo;
    const char* event;
  } cases[] = {
      {0, STAGE_STATUS::PLAYER_WIN, "DemoMain", 1, "level_complete"},
      {1, STAGE_STATUS::PLAYER_WIN_RUSH, "DemoMainTeaBreak", 3, "level_complete"},
      {4, STAGE_STATUS::PLAYER_LOSE, "DemoMainContinue", 2, "level_fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    Open(c.stage, 1, Idle);
    // Two different scores show which one is kept: a win leaves 90 here and 0 as the loss score, a
    // defeat leaves 40 and 90.
    Pvc()->Score = 40;
    battle->Score = 90;
    ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
    battle->StageStatus = c.end;
    // The leave button appears after the end animations; pressed before the message has played
    // it does nothing.
    ASSERT_TRUE(h->StepUntil([&] { return battle->UIc->LoadSceneButton->gameObject()->activeSelf(); }, 900));
    EXPECT_EQ(battle->StageStatus, STAGE_STATUS::GAME_ENDWAIT);
    // Puts the message at its halfway point, so the press below is early however long the end
    // animations took.
    battle->UIc->MS_controllor->anim->Play(c.end == STAGE_STATUS::PLAYER_LOSE ? "Lose" : "Win", 0, 0.5f);
    PressLeave();
    h->Step(3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "BattleUnderTest");
    // No second press follows; the duel must leave within 120 frames as the message plays out.
    // From here on the battle is not read, since its scene has been left, only the persistent
    // object, the events and the log.
    ASSERT_TRUE(h->StepUntil([] { return engine::SceneManager::GetActiveScene().name != "BattleUnderTest"; }, 120));
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, c.scene);
    EXPECT_EQ(Pvc()->DemoNo, c.demoNo);
    EXPECT_EQ(Events(c.event), 1);
    EXPECT_TRUE(h->HasLog("遷移します"));
    // A won duel keeps its score, a lost one keeps it aside.
    EXPECT_EQ(Pvc()->Score, c.end == STAGE_STATUS::PLAYER_LOSE ? 40 : 90);
    EXPECT_EQ(Pvc()->LossScore, c.end == STAGE_STATUS::PLAYER_LOSE ? 90 : 0);
  }
}

TEST_F(Flow, AfterAFinishingBlowTheWinMotionAndShareButtonWaitForItsEnd) {
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  // Starts the finishing motion before the win is declared, so the end of the duel finds it
  // playing and has to wait for it.
  battle->PlayerRushEndSet();
  battle->StageStatus = STAGE_STATUS::PLAYER_WIN_RUSH;
  h->Step(2);
  EXPECT_EQ(battle->StageStatus, STAGE_STATUS::GAME_ENDWAIT_WIN);
  EXPECT_EQ(battle->PlayerAnimator->GetCurrentAnimatorStateInfo(0).name, "P_RushEnd");
  EXPECT_FALSE(battle->UIc->TweetButton->gameObject()->activeSelf());
  ASSERT_TRUE(h->StepUntil([&] { return battle->wl == 1; }, 120));
  EXPECT_EQ(battle->PlayerAnimator->GetCurrentAnimatorStateInfo(0).name, "P_Win");
  EXPECT_TRUE(battle->UIc->TweetButton->gameObject()->activeSelf());
}

TEST_F(Flow, AWatchedVideoGivesOneBattleAHundredMoreHitPoints) {
  GameAdManager::WatchAd = true;
  // The flag must be set before this call, because the bonus is added while the battle is set up.
  // Open does not touch the flag itself, so finding it false afterwards shows that the battle has
  // used it up.
  Open(1, 1, Idle);
  EXPECT_FALSE(GameAdManager::WatchAd);
  EXPECT_FLOAT_EQ(battle->AD_HP, 100);
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, battle->PlayerPara->Player_HP + 100);
  // The maximum rises with the current value, so the battle still starts at full hit points.
  EXPECT_FLOAT_EQ(battle->PlayerMaxHitPoint, battle->PlayerHitPoint);
  // Opened again without setting the flag: the bonus does not carry over.
  Open(1, 1, Idle);
  EXPECT_FLOAT_EQ(battle->PlayerHitPoint, battle->PlayerPara->Player_HP);
}

TEST_F(Flow, OnePressOfTheShareButtonSharesOneScreenshotMessage) {
  Decide(STAGE_STATUS::PLAYER_LOSE);
  // The press has to wait for the message to finish, which this check reports.
  ASSERT_TRUE(h->StepUntil([&] { return battle->UIc->MS_AnimeLastCheck(); }));
  auto* tweet = battle->UIc->TweetButton.get();
  ASSERT_TRUE(tweet->gameObject()->activeSelf());
  tweet->OnButtonPressed();
  h->Step(2);
  // The press is cleared and the button hidden once the share has gone out, so later frames find
  // nothing to send.
  EXPECT_FALSE(tweet->isPressed);
  EXPECT_FALSE(tweet->gameObject()->activeSelf());
  // Fatal, because the next line reads the first entry.
  ASSERT_EQ(engine::MobileServices::Shares().size(), 1u);
  const std::string& message = engine::MobileServices::Shares()[0].message;
  EXPECT_EQ(message, StoreLinks::Get().android + "\n" + StoreLinks::Get().ios + "\n\n#Velmora");
  EXPECT_TRUE(h->HasLog("ShareDebug.tweetButtonPressed"));
  // Five more frames show that the one press is not handled again.
  h->Step(5);
  EXPECT_EQ(engine::MobileServices::Shares().size(), 1u);
}

}  // namespace
