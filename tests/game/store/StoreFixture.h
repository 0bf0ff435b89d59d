#pragma once
// Runs the game from the start-up scene into the store in a harness, with a scripted cloud
// client in place of the embedded one once the start-up login has finished.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeCloud.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "store/PlayFabManager.h"
#include "store/StoreMain.h"

struct StoreFixture : ::testing::Test {
  engine::testing::TempDir dir;
  std::unique_ptr<engine::testing::Harness> h;
  std::shared_ptr<FakeCloud::Record> cloud;

  // Steps frames while real time passes (the embedded back-end answers from its own thread).
  bool StepUntilReal(const std::function<bool()>& done, int frames = 1200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      h->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void LaunchToTitle(const std::string& language) {
    scenes::RegisterAll();
    h.reset();
    h = std::make_unique<engine::testing::Harness>(
        engine::testing::Harness::Options{.systemLanguage = language, .dataDir = dir.path()});
    h->Load("StartUp");
    ASSERT_TRUE(StepUntilReal([] { return engine::SceneManager::GetActiveScene().name == "TitleScene"; }));
    ASSERT_TRUE(StepUntilReal([] { return !PlayFabManager::CurrentPlayFabId().empty(); }));
  }
  // Launches, swaps in the scripted cloud and opens the store.
  void OpenStore(const std::string& language = "en") {
    LaunchToTitle(language);
    auto fake = std::make_unique<FakeCloud>();
    cloud = fake->record;
    PlayFabManager::Instance()->api->SetClient(std::move(fake));
    engine::SceneManager::LoadScene("Store");
    h->Step(2);
    ASSERT_NE(Store(), nullptr);
  }
  static StoreMain* Store() { return engine::FindObjectOfType<StoreMain>(); }
  void Tap(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    h->Tap(go->transform()->position());
  }
  void TapAt(engine::Vector3 world) { h->Tap(world); }
  static std::string Label(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  static bool Shown(const std::string& name) { return engine::GameObject::Find(name) != nullptr; }
  static std::string HelkaState() {
    StoreMain* s = Store();
    return s && s->HelkaAnime ? s->HelkaAnime->GetCurrentAnimatorStateInfo(0).name : "";
  }
  // Buys an item through the package's dialog.
  void Buy(int item) {
    Tap("BuyItem" + std::to_string(item));
    h->Step();
    ASSERT_TRUE(Shown("IapOK"));
    Tap("IapOK");
    h->Step();
  }
};
