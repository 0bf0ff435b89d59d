// A battle scene in a headless engine, with a battle component whose turn machines a test may
// replace, and helpers to reach a turn and to swipe in world units.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle/BattleMain.h"
#include "battle/ShareButtons.h"
#include "core/ParticlControllor.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/platform/mobile/Analytics.h"
#include "engine/platform/mobile/MobileServices.h"
#include "engine/testing/Harness.h"
#include "scenes/BattleScenes.h"
#include "scenes/Scenes.h"
#include "store/GameAdManager.h"

namespace battle_test {

/// The battle with replaceable turn machines (the real ones unless a test sets a function).
class StubBattle : public BattleMain {
 public:
  std::function<void(StubBattle&)> playerTurn, enemyTurn;
  void RealPlayerTurn() { BattleMain::PlayerTurnFrame(); }
  void RealEnemyTurn() { BattleMain::EnemyTurnFrame(); }

 protected:
  void PlayerTurnFrame() override { playerTurn ? playerTurn(*this) : BattleMain::PlayerTurnFrame(); }
  void EnemyTurnFrame() override { enemyTurn ? enemyTurn(*this) : BattleMain::EnemyTurnFrame(); }
};

struct BattleFixture : ::testing::Test {
  std::unique_ptr<engine::testing::Harness> h;
  StubBattle* battle = nullptr;

  void SetUp() override { Open(0); }
  void TearDown() override {
    battle = nullptr;
    h.reset();
    GameAdManager::WatchAd = false;
  }

  /// Opens the battle of a stage (0 to 4) with fresh persistent objects.
  void Open(int stage, uint32_t seed = 1, std::function<void(StubBattle&)> stub = nullptr) {
    battle = nullptr;
    h.reset();
    scenes::RegisterAll();
    engine::Analytics::Reset();
    engine::MobileServices::Reset();
    h = std::make_unique<engine::testing::Harness>(
        engine::testing::Harness::Options{seed, engine::RuntimePlatform::Desktop, "en", ""});
    engine::SceneManager::Register("BattleUnderTest", [this, stage, stub] {
      scenes::BuildBattleScene(stage, [this, stub](engine::GameObject* go) {
        battle = go->AddComponent<StubBattle>();
        if (stub) stub(*battle);
        return battle;
      });
    });
    h->Load("BattleUnderTest");
    h->Step();
  }
  PublicValeSc* Pvc() const { return StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr; }
  /// Steps until the battle reaches a stage status; false when it does not within the frames.
  bool StepTo(STAGE_STATUS s, int frames = 1200) {
    return h->StepUntil([&] { return battle->StageStatus == s; }, frames);
  }
  /// Makes the turn gauge's current state run out.
  void EndGauge() {
    auto info = battle->GageAnime->GetCurrentAnimatorStateInfo(0);
    battle->GageAnime->Play(info.name, 0, 1.01f);
  }
  /// Swipes in world units: press at `from`, move in equal steps over `frames`, release.
  void Swipe(engine::Vector3 from, engine::Vector3 to, int frames) {
    h->Press(from);
    h->Step();
    for (int i = 1; i <= frames; ++i) {
      h->Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
      h->Step();
    }
    h->Release();
    h->Step();
  }
  /// The centre of the rival's hit segment as last refreshed.
  engine::Vector3 HitCentre() {
    battle->RefreshLines();
    return (battle->HitLine_Hit[0] + battle->HitLine_Hit[1]) / 2;
  }
};

}  // namespace battle_test
