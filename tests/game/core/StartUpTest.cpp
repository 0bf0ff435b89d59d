#include <gtest/gtest.h>

#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/testing/Harness.h"
#include "scenes/Scenes.h"
#include "story/ScriptData.h"

using namespace engine;

namespace {

TEST(StartUpRules, ResolutionRequestForScreenSizes) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {{1080, 2160, 540, 1080},
               {720, 1280, 607, 1080},
               {600, 1024, 600, 1024},
               {1080, 1080, 1080, 1080},
               {1080, 1920, 607, 1080}};
  for (auto& c : cases) {
    auto r = StartUp::ResolutionFor(c.w, c.h);
    EXPECT_EQ(r.width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(r.height, c.wantH) << c.w << "x" << c.h;
  }
}

TEST(StartUpRules, DeviceLanguageToDisplayLanguage) {
  struct Case {
    const char* tag;
    LanguageNo want;
  } cases[] = {
      {"ja", LanguageNo::Japanese},       {"ja-JP", LanguageNo::Japanese},       {"en", LanguageNo::English},
      {"fr-CA", LanguageNo::French},      {"ko_KR", LanguageNo::Korean},         {"zh-Hans", LanguageNo::Chinese_S},
      {"zh-Hant", LanguageNo::Chinese_T}, {"zh-Hant-HK", LanguageNo::Chinese_T}, {"zh-TW", LanguageNo::Chinese_T},
      {"zh-CN", LanguageNo::Chinese_S},   {"zh", LanguageNo::English},           {"de", LanguageNo::English},
      {"", LanguageNo::English}};
  for (auto& c : cases) EXPECT_EQ(StartUp::LanguageFromSystemTag(c.tag), c.want) << c.tag;
}

// Runs the start-up scene of the game in a harness.
struct StartUpFixture : ::testing::Test {
  std::unique_ptr<engine::testing::Harness> h;
  void Launch(const std::string& language = "en", std::function<void()> beforeStart = nullptr) {
    scenes::RegisterAll();
    h = std::make_unique<engine::testing::Harness>(
        engine::testing::Harness::Options{.systemLanguage = language, .dataDir = {}});
    if (beforeStart) beforeStart();
    h->Load("StartUp");
  }
  PublicValeSc* State() const { return StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr; }
  void TearDown() override {
    h.reset();
    StartUp::DebugStartRequested = false;
  }
};

TEST_F(StartUpFixture, FirstLaunchDecidesTheLanguageFromTheDeviceAndWritesNothing) {
  Launch("zh-Hant");
  ASSERT_TRUE(h->StepUntil([] { return SceneManager::GetActiveScene().name == "TitleScene"; }, 400));
  ASSERT_NE(State(), nullptr);
  EXPECT_EQ(State()->AppLanguage, 2);
  EXPECT_EQ(h->CountLog("SaveData Not Found"), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("LanguageData"));
  EXPECT_NE(GameObject::Find("FadeScreen"), nullptr);
  EXPECT_NE(GameObject::Find("ParticleControllor"), nullptr);
  EXPECT_NE(GameObject::Find("SpecialServices(Clone)"), nullptr) << "the sixth copy keeps the copy's name";
  EXPECT_EQ(StartUp::GetAudioScObject(), nullptr);
}

TEST_F(StartUpFixture, StoredLanguageIsUsedAndAnOutOfRangeValueReadsAsEnglish) {
  Launch("ja", [] { PlayerPrefs::SetInt("LanguageData", 9); });
  h->Step();
  ASSERT_NE(State(), nullptr);
  EXPECT_TRUE(h->HasLog("SaveData Found! : 9"));
  // The debug drop-down clamps 9 to its last option ("other"), whose handler writes English back.
  EXPECT_EQ(FindObjectOfType<StartUp>()->LangNo, LanguageNo::Other);
  EXPECT_EQ(State()->AppLanguage, 1);
  ScriptDataSystemCV::Init();
  EXPECT_EQ(ScriptDataSystemCV::Get("start"), ScriptDataSystemCV::ScData[2].ScriptBody[1]);
}

TEST_F(StartUpFixture, ReturningToStartUpMakesNoSecondCopyAndResetsTheStory) {
  Launch("fr");
  h->Step();
  Ref<GameObject> firstPv = StartUp::PV;
  State()->StageCount = 3;
  State()->DemoNo = 2;
  State()->DebugOn = true;
  State()->Score = 1234;
  SceneManager::LoadScene("StartUp");
  h->Step(2);
  EXPECT_EQ(StartUp::PV.get(), firstPv.get());
  int copies = 0;
  for (auto& o : h->engine().objects()) copies += o->name == "PublicValue" || o->name == "FadeScreen";
  EXPECT_EQ(copies, 2);
  EXPECT_EQ(State()->StageCount, 0);
  EXPECT_EQ(State()->DemoNo, 0);
  EXPECT_FALSE(State()->DebugOn);
  EXPECT_EQ(State()->Score, 1234) << "the score is the title screen's to reset";
}

TEST_F(StartUpFixture, DebugDropdownFollowsTheLanguageAndLogsIt) {
  StartUp::DebugStartRequested = true;
  Launch("ko");
  h->Step();
  auto* s = FindObjectOfType<StartUp>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->status, 0);
  EXPECT_TRUE(State()->DebugOn);
  EXPECT_TRUE(h->HasLog("韓国語:ko"));
  s->DropD->value(6);
  EXPECT_EQ(State()->AppLanguage, 1);
  EXPECT_TRUE(h->HasLog("言語その他→英語:ko"));
  EXPECT_FALSE(PlayerPrefs::HasKey("LanguageData"));
}

struct Jump {
  std::string tag;
  int stage, demo;    // -1: unchanged
  std::string scene;  // empty: the stage's battle scene
};

TEST_F(StartUpFixture, EveryJumpMenuButtonReachesItsSceneAndCounters) {
  std::vector<Jump> jumps = {{"StaffRoll", 4, 2, "StaffRoll"},
                             {"Teabreak", 2, 3, "DemoMainTeaBreak"},
                             {"Store_BTN", 0, 4, "Store"},
                             {"Title_BTN", -1, -1, "TitleScene"}};
  for (int s = 0; s < 5; ++s) {
    std::string n = "S" + std::to_string(s + 1);
    jumps.push_back({n + "_BD", s, 0, "DemoMain"});
    jumps.push_back({n + "_MAIN", s, -1, ""});
    jumps.push_back({n + "_AD", s, 1, "DemoMain"});
    jumps.push_back({n + "_LAD", s, 2, "DemoMainContinue"});
  }
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.tag);
    StartUp::DebugStartRequested = true;
    Launch();
    h->Step();
    State()->DemoNo = 7;  // to see "unchanged"
    GameObject* button = GameObject::FindWithTag(j.tag);
    ASSERT_NE(button, nullptr);
    h->Tap(button->transform()->position());
    std::string scene = !j.scene.empty() ? j.scene : "GameMainS" + std::to_string(j.stage + 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, scene);
    if (j.stage >= 0) {
      EXPECT_EQ(State()->StageCount, j.stage);
    }
    EXPECT_EQ(State()->DemoNo, j.demo >= 0 ? j.demo : 7);
    TearDown();
  }
}

}  // namespace
