/*
 * Drives the real title scene for tests. SetUp swaps the clock and the URL opener for lambdas over
 * the fixture's members, Launch builds a harness and steps it from StartUp until TitleScene is
 * active, and WaitForMenu steps on until the title loops. Tests then act through Tap and read back
 * through LabelText, Shown, Title and State.
 */
#pragma once
// Runs the game from the start-up scene to the title screen in a harness, with a fixed wall
// clock, a recording URL handler and the title's static state reset after each test.
#include <gtest/gtest.h>

#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/UrlOpener.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "screens/TitleSc.h"
#include "store/AdsManager.h"

struct TitleFixture : ::testing::Test {
  static constexpr int64_t kNow = 1700000000;  // 2023-11-14 22:13:20
  engine::testing::TempDir dir;
  std::unique_ptr<engine::testing::Harness> h;
  std::vector<std::string> opened;
  int64_t now = kNow;

  static engine::DateTime At(int64_t unixSeconds) { return engine::DateTime::FromUnixMicros(unixSeconds * 1000000); }

  void SetUp() override {
    engine::DateTime::SetClock([this] { return At(now); });
    engine::UrlOpener::SetHandler([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    // The game goes first, while the clock and URL lambdas, which capture this fixture, are still
    // installed.
    h.reset();
    engine::DateTime::SetClock(nullptr);
    engine::UrlOpener::SetHandler(nullptr);
    TitleSc::reviewFlag = false;
    TitleSc::interstitialFlag = false;
    TitleSc::TitleData() = PlayFabTitleData{};
    AdsManager::latestInterstitialTime = engine::DateTime::MinValue();
  }
  // Launches the game and runs it to the title screen.
  void Launch(const std::string& language = "en", const std::function<void()>& beforeStart = nullptr) {
    scenes::RegisterAll();
    // Ends the old run before the new one is built; the assignment alone would construct the
    // second harness while the first still lived.
    h.reset();
    h = std::make_unique<engine::testing::Harness>(
        engine::testing::Harness::Options{.systemLanguage = language, .dataDir = dir.path()});
    // Runs once the harness exists but before any scene loads, so a test can seed flags or
    // preferences for the title to find on arrival.
    if (beforeStart) beforeStart();
    h->Load("StartUp");
    ASSERT_TRUE(h->StepUntil([] { return engine::SceneManager::GetActiveScene().name == "TitleScene"; }, 600));
    h->Step();
  }
  TitleSc* Title() const { return engine::FindObjectOfType<TitleSc>(); }
  PublicValeSc* State() const { return StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr; }
  // Runs the intro to its end.
  void WaitForMenu() {
    ASSERT_TRUE(h->StepUntil([this] { return Title() && Title()->status == TitleStatus::TitleLoop; }, 300));
    h->Step();
  }
  void Tap(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    // A fatal assertion leaves only this helper; the calling test carries on.
    ASSERT_NE(go, nullptr) << name;
    h->Tap(go->transform()->position());
  }
  static std::string LabelText(const std::string& path) {
    engine::GameObject* go = engine::GameObject::Find(path);
    engine::Text* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  static bool Shown(const std::string& name) { return engine::GameObject::Find(name) != nullptr; }
};
