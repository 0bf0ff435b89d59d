// The hit-line geometry and the swipe samplers.
#include "BattleFixture.h"
#include "battle/BattleLines.h"
#include "engine/core/Screen.h"

namespace {

using battle_test::BattleFixture;
using engine::Vector3;

// A vertical segment from (0, -50) to (0, 50), as a line object at 90 degrees gives it.
const Vector3 kL0{0, -50, 0}, kL1{0, 50, 0};

TEST(SwipeCrossing, CountsOneRotationalSenseWithStrictBounds) {
  struct Case {
    const char* what;
    Vector3 from, to;
    bool crosses;
  } cases[] = {
      {"leftward through the middle", {40, 0}, {-40, 0}, true},
      {"rightward through the middle", {-40, 0}, {40, 0}, false},
      {"parallel to the segment", {10, -40}, {10, 40}, false},
      {"ends exactly on the segment", {40, 0}, {0, 0}, false},
      {"starts exactly on the segment", {0, 0}, {-40, 0}, false},
      {"through the segment's end point", {40, 50}, {-40, 50}, false},
      {"passes above the segment", {40, 60}, {-40, 60}, false},
      {"stops short of the segment", {40, 0}, {5, 0}, false},
      {"leftward, slanted", {30, -30}, {-30, 30}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SwipeCrosses(c.from, c.to, kL0, kL1), c.crosses) << c.what;
  // A segment of zero length (the lines before they are first placed) is never crossed.
  EXPECT_FALSE(SwipeCrosses({40, 0}, {-40, 0}, {}, {}));
}

TEST(LineGeometry, HitAndOutResultsAreExchangedAndTheCriticalLineScales) {
  engine::testing::Harness h;
  engine::GameObject* rival = engine::GameObject::Create("Rival");
  auto* lines = rival->AddComponent<LineCalculateSc>();
  engine::GameObject* body = engine::GameObject::Create("Anime", rival->transform());
  body->transform()->localPosition = {100, 200, 0};
  body->transform()->localScale = {2, 1, 1};
  auto place = [&](const char* name, Vector3 at, float angle, float scale) {
    engine::GameObject* go = engine::GameObject::Create(name, body->transform());
    go->transform()->localPosition = at;
    go->transform()->localEulerAngles = {0, 0, angle};
    go->transform()->localScale = {scale, 1, 1};
    return go;
  };
  lines->AnimeObject = body;
  lines->Line_Hit_Object = place("hit", {10, 0, 0}, 0, 1);
  lines->Line_Out_Object = place("out", {0, -30, 0}, 90, 2);
  lines->Line_Critical_Object = place("critical", {5, 5, 0}, 0, 1);
  lines->Caputure_Object = place("capture", {7, 9, 0}, 0, 1);
  lines->CariculateVector(1.5f);

  auto near = [](Vector3 a, Vector3 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; };
  // "Hit" is the out object's segment: centre (100, 170) (x scaled by the body), 200 long, upright.
  EXPECT_TRUE(near(lines->Hit_Start_Position, {100, 70})) << lines->Hit_Start_Position.y;
  EXPECT_TRUE(near(lines->Hit_End_Position, {100, 270}));
  // "Out" is the hit object's: centre (120, 200), 100 long, flat.
  EXPECT_TRUE(near(lines->Out_Start_Position, {70, 200}));
  EXPECT_TRUE(near(lines->Out_End_Position, {170, 200}));
  // The critical segment keeps its own place and grows with the factor: 150 long.
  EXPECT_TRUE(near(lines->Critical_Start_Position, {35, 205}));
  EXPECT_TRUE(near(lines->Critical_End_Position, {185, 205}));
  EXPECT_TRUE(near(lines->CaputurePosition, {114, 209}));
  EXPECT_EQ(lines->Hit_Start_Position.z, 0);
}

struct Sampling : BattleFixture {
  void Press(Vector3 at) {
    h->Press(at);
    h->Step();
  }
  int Trails() { return static_cast<int>(engine::FindObjectsOfType<LineTrailSc>().size()); }
  // Runs the battle up to the heroine's turn with a turn machine that only samples.
  void PlayerSampling() {
    Open(0, 1, [](battle_test::StubBattle& b) {
      b.playerTurn = [](battle_test::StubBattle& s) {
        if (s.PlayerStatus == P_TURN::PLAYER_SYIPE) s.PlayerTurnSample();
      };
    });
    ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  }
};

TEST_F(Sampling, MovementIsNormalisedToA600UnitScreen) {
  PlayerSampling();
  engine::Screen::width = 1200;
  engine::Screen::height = 2134;
  Press({300, 0, 0});
  battle->TouchDownSample();
  battle->PlayerStatus = P_TURN::PLAYER_SYIPE;
  h->Move({260, 30, 0});  // 50 world units
  h->Step();
  EXPECT_NEAR(battle->lg, 25, 0.05f);
  EXPECT_FALSE(battle->SpeedCheck);
  EXPECT_NEAR(battle->PlayerLength, 25, 0.05f);
}

TEST_F(Sampling, OnlyFastFramesCrossTheSegments) {
  PlayerSampling();
  Vector3 c = HitCentre();
  // A slow frame across the segment, then fast frames that stay left of it.
  Press(c + Vector3{20, 0, 0});
  battle->TouchDownSample();
  battle->PlayerStatus = P_TURN::PLAYER_SYIPE;
  h->Move(c + Vector3{-20, 0, 0});
  h->Step();
  EXPECT_FALSE(battle->SpeedCheck);
  for (float x : {-200.0f, -400.0f}) {
    h->Move(c + Vector3{x, 0, 0});
    h->Step();
    EXPECT_TRUE(battle->SpeedCheck);
  }
  EXPECT_EQ(battle->ResultHit, 0);
  // The same step made fast registers, with the damage of this frame.
  // A long fast stroke earns both bonuses: speed above 100 and length above 200.
  Press(c + Vector3{250, 0, 0});
  battle->TouchDownSample();
  battle->ResultHit = 0;
  battle->PlayerLength = 0;
  battle->PlayerStatus = P_TURN::PLAYER_SYIPE;
  h->Move(c + Vector3{-250, 0, 0});
  h->Step();
  EXPECT_EQ(battle->ResultHit, 1);
  EXPECT_EQ(battle->ResultCritical, 1);
  ASSERT_GT(battle->lg, 100);
  ASSERT_GT(battle->PlayerLength, 200);
  EXPECT_FLOAT_EQ(battle->PlayerAttackDamage,
                  battle->PlayerAttackPower + battle->lg * 0.1f + battle->PlayerLength / 40);
}

TEST_F(Sampling, ARivalTurnBeforeAnyHeroineSwipeHasNoSegmentsToCross) {
  Open(0, 1, [](battle_test::StubBattle& b) {
    b.playerTurn = [](battle_test::StubBattle& s) { s.StageStatus = STAGE_STATUS::ENEMY_TURN_INIT; };
    b.enemyTurn = [](battle_test::StubBattle& s) {
      if (s.PlayerStatus_E == E_TURN_P::PLAYER_SYIPE_E) s.EnemyTurnSample();
    };
  });
  ASSERT_TRUE(StepTo(STAGE_STATUS::ENEMY_TURN));
  EXPECT_EQ(battle->HitLine_Hit[0], battle->HitLine_Hit[1]);
  Press({300, 0, 0});
  battle->TouchDownSample();
  battle->PlayerStatus_E = E_TURN_P::PLAYER_SYIPE_E;
  for (float x : {100.0f, -100.0f, -300.0f}) {
    h->Move({x, -10, 0});
    h->Step();
  }
  EXPECT_TRUE(battle->SpeedCheck);
  EXPECT_EQ(battle->ResultHit + battle->ResultCritical + battle->ResultOut, 0);
}

TEST_F(Sampling, TheFourSamplersDifferInRefreshReleaseAndStillFrames) {
  struct Variant {
    const char* name;
    std::function<void(battle_test::StubBattle&)> sample;
    bool refreshes, measuresStill;
    std::function<bool(battle_test::StubBattle&)> afterRelease;
  };
  const Variant variants[] = {
      {"heroine turn", [](battle_test::StubBattle& b) { b.PlayerTurnSample(); }, true, false,
       [](battle_test::StubBattle& b) { return b.PlayerStatus == P_TURN::PLAYER_ATTACKCHECK; }},
      {"rival turn", [](battle_test::StubBattle& b) { b.EnemyTurnSample(); }, false, true,
       [](battle_test::StubBattle& b) { return b.PlayerStatus_E == E_TURN_P::PLAYER_NOTOUCH_E; }},
      {"rush and finishing blow", [](battle_test::StubBattle& b) { (void)b.RushSample(); }, true, false,
       [](battle_test::StubBattle& b) {
         return b.PlayerStatus == P_TURN::PLAYER_OUHUKU && b.PlayerRStatus == PlayerRush_Status::P_RUSH_SWIPE;
       }},
  };
  PlayerSampling();
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    battle->HitLine_Hit = {};
    battle->PlayerStatus = P_TURN::PLAYER_OUHUKU;
    battle->PlayerRStatus = PlayerRush_Status::P_RUSH_SWIPE;
    battle->PlayerStatus_E = E_TURN_P::PLAYER_SYIPE_E;
    Press({200, 100, 0});
    battle->TouchDownSample();
    // Holding still: a trail piece only where the sampler measures still frames.
    int before = Trails();
    battle->lg = -1;
    v.sample(*battle);
    EXPECT_EQ(battle->lg == 0, v.measuresStill);
    EXPECT_EQ(Trails() - before, v.measuresStill ? 1 : 0);
    EXPECT_EQ(battle->HitLine_Hit[0] != battle->HitLine_Hit[1], v.refreshes);
    // Released: the heroine turn judges the swipe, the rival turn waits for a touch, the rush
    // keeps its state.
    h->Release();
    h->Step();
    v.sample(*battle);
    EXPECT_TRUE(v.afterRelease(*battle));
  }
}

TEST_F(Sampling, TrailPiecesFormARingOfFiftyAndVanish) {
  PlayerSampling();
  Press({400, 0, 0});
  battle->TouchDownSample();
  for (int i = 1; i <= 55; ++i) {
    h->Move({400.0f - static_cast<float>(i % 2) * 100, 0, 0});
    h->Step();
    (void)battle->RushSample();
  }
  EXPECT_EQ(battle->llscCount, 55 % 50);
  battle->EraseTrail();
  h->Step();
  EXPECT_EQ(Trails(), 0);
  // A piece removes itself after half a second.
  (void)battle->RushSample();
  h->Move({100, 0, 0});
  h->Step();
  (void)battle->RushSample();
  EXPECT_GE(Trails(), 1);
  h->Step(31);
  EXPECT_EQ(Trails(), 0);
}

}  // namespace
