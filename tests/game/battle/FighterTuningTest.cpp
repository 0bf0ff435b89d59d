// The fighters' tuning data: the game's file makes a rising difficulty within the ranges the
// battle expects, and a designer's mistakes are brought back into range.
#include <gtest/gtest.h>

#include "battle/FighterTuning.h"
#include "engine/testing/Harness.h"

namespace {

// Checks the tuning data twice: as the game loads it, and as built from JSON text with values out
// of range. Both tests count icons with this helper, which rounds up, so 500 hit points at 100
// each give 5 icons and 501 give 6. The harness is created before the data is read, because the
// tests look for corrections in its log.
int Icons(float hp, float perIcon) { return static_cast<int>((hp - 1) / perIcon) + 1; }

TEST(FighterTuning, TheGamesRivalsGetHarderStageByStageWithinTheirRanges) {
  engine::testing::Harness h;
  const FighterTuning& t = FighterTuning::Get();
  EXPECT_FALSE(h.HasLog("fighters.json")) << "the data file needed correcting";
  EXPECT_LE(Icons(t.heroine.Player_HP + 100, t.heroine.HpIconAv), 10);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i + 1);
    const EnemyNumbers& e = t.rivals[i];
    EXPECT_LE(Icons(e.Enemy_MAX_HP, e.HpIconAv), 10);
    for (float pct : {e.Enemy_Escape, e.Enemy_MissReverseValue, e.Enemy_Fake, e.Enemy_Critical, e.Enemy_Double,
                      e.Enemy_AttackValue}) {
      EXPECT_GE(pct, 0);
      EXPECT_LE(pct, 100);
    }
    EXPECT_GE(e.EnemtTurnSpeed, 0.5f);
    EXPECT_LE(e.EnemtTurnSpeed, 2);
    EXPECT_FALSE(t.looks[i].nameKey.empty());
    // The first rival has no predecessor to compare with.
    if (i == 0) continue;
    const EnemyNumbers& before = t.rivals[i - 1];
    EXPECT_GT(e.Enemy_MAX_HP, before.Enemy_MAX_HP);
    EXPECT_GT(e.Enemy_Power, before.Enemy_Power);
    // Equal values are allowed here, while hit points and power must strictly rise.
    EXPECT_GE(e.Enemy_AttackValue, before.Enemy_AttackValue);
    EXPECT_GE(e.Enemy_Fake + e.Enemy_Critical + e.Enemy_Double,
              before.Enemy_Fake + before.Enemy_Critical + before.Enemy_Double);
    EXPECT_GE(t.looks[i].motionSpeed, t.looks[i - 1].motionSpeed);
  }
}

TEST(FighterTuning, ValuesOutOfRangeAreLoggedAndBroughtIntoRange) {
  engine::testing::Harness h;
  // Uncorrected, the heroine would need (900 + 100) / 50 = 20 icons and the rival 5000 / 100 = 50,
  // both above the limit of 10.
  FighterTuning t = FighterTuning::FromJsonText(R"({
    "heroine": {"Player_HP": 900, "HpIconAv": 50, "PlayerTurnSpeed": 7},
    "rivals": [{"Enemy_MAX_HP": 5000, "HpIconAv": 100, "Enemy_Fake": 140, "hair": "#zz0000"}]})");
  EXPECT_FLOAT_EQ(t.heroine.PlayerTurnSpeed, 2);
  EXPECT_LE(Icons(t.heroine.Player_HP + 100, t.heroine.HpIconAv), 10);
  EXPECT_LE(Icons(t.rivals[0].Enemy_MAX_HP, t.rivals[0].HpIconAv), 10);
  EXPECT_FLOAT_EQ(t.rivals[0].Enemy_Fake, 100);
  // The colour text is not valid hexadecimal, so white takes its place.
  EXPECT_EQ(t.looks[0].hair, engine::Color::white());
  EXPECT_FLOAT_EQ(t.rivals[1].Enemy_MAX_HP, 500);  // missing: the fighter's default
  EXPECT_TRUE(h.HasLog("PlayerTurnSpeed"));
  EXPECT_TRUE(h.HasLog("more than 10 icons"));
  // Unreadable text does not throw: it gives a full set of default fighters and a log entry.
  FighterTuning broken = FighterTuning::FromJsonText("{ not json");
  EXPECT_FLOAT_EQ(broken.rivals[0].Enemy_Power, 100);
  EXPECT_TRUE(h.HasLog("not a JSON object"));
}

}  // namespace
