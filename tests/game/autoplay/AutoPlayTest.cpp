// The bot outside the duel (which controls it presses in the story, title and loading scenes)
// and in it (it plays through the pointer only).
#include <gtest/gtest.h>

#include <map>

#include "../battle/BattleFixture.h"
#include "autoplay/AutoPlay.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/testing/Harness.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"

namespace {

struct Control {
  const char* name;
  const char* tag;
  engine::Vector2 at;
};

// Counts the presses of the primary pointer.
class PressCounter : public engine::Component {
 public:
  int presses = 0;
  void Update() override { presses += engine::Input::GetMouseButtonDown(0); }
};

TEST(AutoPlayOutsideTheDuel, PressesWhatAPlayerWouldAndNeverTheWayOut) {
  struct Case {
    const char* scene;
    std::vector<Control> controls;
    const char* pressed;  // the control the bot must press (null: none of them)
  } cases[] = {
      {"TitleScene", {{"StartButton", "Start_BTN", {0, -200}}, {"StoreButton", "Store_BTN", {0, -400}}}, "StartButton"},
      {"DemoMainContinue",
       {{"ContinueButton", "Continue_BTN", {-250, -600}}, {"GiveUpButton", "End_BTN", {250, -600}}},
       "ContinueButton"},
      {"DemoMainTeaBreak", {{"EndButton", "End_BTN", {0, -600}}}, "EndButton"},
      // While the script is typed the exit button sits where the bot would tap first.
      {"DemoMain", {{"ExitButton", "Untagged", {0, 200}}}, nullptr},
      {"Loading", {{"SkipButton", "Untagged", {-250, -300}}, {"WatchButton", "Untagged", {250, -300}}}, "WatchButton"},
  };
  scenes::RegisterAll();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    engine::testing::Harness h;
    AutoPlay::Enabled = true;
    std::map<std::string, int> clicks;
    PressCounter* counter = nullptr;
    engine::SceneManager::Register(c.scene, [&] {
      scenes::MakeCamera();
      engine::GameObject* canvas = scenes::MakeCanvas("Canvas");
      for (const Control& k : c.controls) {
        engine::Button* b = scenes::MakeButton(canvas->transform(), k.name, k.tag, k.name, k.at, {300, 150});
        b->onClick.Connect([&clicks, name = std::string(k.name)] { ++clicks[name]; });
      }
      counter = engine::GameObject::Create("Counter")->AddComponent<PressCounter>();
    });
    h.Load(c.scene);
    h.Step(600);
    AutoPlay::Enabled = false;
    ASSERT_TRUE(engine::FindObjectOfType<AutoPlay>());
    for (const Control& k : c.controls) {
      bool wanted = c.pressed && std::string(k.name) == c.pressed;
      EXPECT_EQ(clicks[k.name] > 0, wanted) << k.name << " pressed " << clicks[k.name] << " times";
    }
    EXPECT_GT(counter->presses, 0);
  }
}

struct AutoPlayInTheDuel : battle_test::BattleFixture {
  void TearDown() override {
    AutoPlay::Enabled = false;
    BattleFixture::TearDown();
  }
};

TEST_F(AutoPlayInTheDuel, TheBotPlaysThroughThePointerAndLeavesTheGameAsItFindsIt) {
  // The bot takes nothing from the game's random numbers.
  std::mt19937 before = engine::Random::gen();
  AutoPlay::Enabled = true;
  AutoPlay::EnsureBot();
  ASSERT_TRUE(engine::FindObjectOfType<AutoPlay>());
  EXPECT_TRUE(engine::Random::gen() == before);

  // Between the heroine's swipes no sampler runs, so the hit lines and the rival's segments stay
  // as they are whatever the bot looks at.
  const engine::Vector3 far{9999, 9999, 0};
  ASSERT_TRUE(StepTo(STAGE_STATUS::PLAYER_TURN));
  float rivalStart = battle->EnemyHitPoint;
  int quietFrames = 0;
  // Until the duel is decided (the bot then leaves for the story, which this test does not build).
  for (int frame = 0; frame < 2400 && battle->StageStatus < STAGE_STATUS::PLAYER_WIN; ++frame) {
    bool quiet = battle->StageStatus == STAGE_STATUS::PLAYER_TURN && battle->PlayerStatus == P_TURN::PLAYER_NOTOUCH;
    if (quiet) {
      battle->HitLine_Hit = battle->HitLine_Critical = battle->HitLine_Out = {far, far};
      battle->Lsc->Critical_Start_Position = battle->Lsc->Critical_End_Position = far;
      battle->Lsc->CaputurePosition = far;
    }
    h->Step();
    if (!quiet || battle->StageStatus != STAGE_STATUS::PLAYER_TURN || battle->PlayerStatus != P_TURN::PLAYER_NOTOUCH)
      continue;
    ++quietFrames;
    SCOPED_TRACE("frame " + std::to_string(frame));
    for (const auto* line : {&battle->HitLine_Hit, &battle->HitLine_Critical, &battle->HitLine_Out})
      ASSERT_EQ(*line, (std::array<engine::Vector3, 2>{far, far}));
    ASSERT_EQ(battle->Lsc->Critical_Start_Position, far);
    ASSERT_EQ(battle->Lsc->CaputurePosition, far);
  }
  EXPECT_GT(quietFrames, 30);
  EXPECT_LT(battle->EnemyHitPoint, rivalStart) << "the bot's slaps land";
}

}  // namespace
