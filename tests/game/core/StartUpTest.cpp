/*
 * Drives the start-up scene in two ways: by calling its pure rules for screen size and language
 * tags directly, and by running the registered game scenes in a harness and reading what they
 * leave behind. Launch builds the harness, lets a test prepare stored preferences, then loads the
 * scene; State reads the global values that the scene leaves on its PV object. PV and
 * DebugStartRequested are static, so they do not belong to any one harness, and TearDown has to
 * put the flag back. The last test launches the debug menu anew for each button.
 */
#include <gtest/gtest.h>

#include <limits>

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

// A height above 1080 is brought down to 1080 and the width scaled with it, dropping the fraction:
// 720x1280 gives 720 * 1080 / 1280 = 607.5, so 607. Heights of 1080 or less, such as 600x1024,
// come back unchanged.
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

// Region and separator make no difference for most tags, so ko_KR and fr-CA match on the language
// part. Chinese needs more: Hant or TW selects the traditional form, Hans or CN the simplified
// one, and a bare zh falls to English like an unknown or empty tag.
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
  // The order matters: beforeStart runs once the harness exists but before the scene loads, so
  // preferences written there are already in place when the start-up code reads them.
  void Launch(const std::string& language = "en", std::function<void()> beforeStart = nullptr) {
    scenes::RegisterAll();
    h = std::make_unique<engine::testing::Harness>(
        engine::testing::Harness::Options{.systemLanguage = language, .dataDir = {}});
    if (beforeStart) beforeStart();
    h->Load("StartUp");
  }
  // Gives null until the start-up scene has set PV, so tests assert on it before reading fields.
  PublicValeSc* State() const { return StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr; }
  void TearDown() override {
    // The harness goes first, so the scene is gone before the flag is cleared for the next test.
    h.reset();
    StartUp::DebugStartRequested = false;
  }
};

TEST_F(StartUpFixture, FirstLaunchDecidesTheLanguageFromTheDeviceAndWritesNothing) {
  Launch("zh-Hant");
  // Start-up moves on to the title scene without input; 400 steps is only the upper bound for
  // that.
  ASSERT_TRUE(h->StepUntil([] { return SceneManager::GetActiveScene().name == "TitleScene"; }, 400));
  ASSERT_NE(State(), nullptr);
  EXPECT_EQ(State()->AppLanguage, 2);
  EXPECT_EQ(h->CountLog("SaveData Not Found"), 1);
  // The language taken from the device is held in the global state only. A stored key here would
  // pin it, and a later change of the device language would go unnoticed.
  EXPECT_FALSE(PlayerPrefs::HasKey("LanguageData"));
  EXPECT_NE(GameObject::Find("FadeScreen"), nullptr);
  EXPECT_NE(GameObject::Find("ParticleControllor"), nullptr);
  EXPECT_NE(GameObject::Find("SpecialServices(Clone)"), nullptr) << "the sixth copy keeps the copy's name";
  EXPECT_EQ(StartUp::GetAudioScObject(), nullptr);
}

// Three values have to be kept apart: the raw stored number, the language in use and the script
// column. For a stored 9, AppLanguage stays 9 while LangNo, the drop-down and LanguageColumn all
// give English. The extreme int values make sure that the range check itself copes with both ends.
TEST_F(StartUpFixture, StoredLanguageIsUsedAndAnOutOfRangeValueReadsAsEnglishAndStaysAsStored) {
  // The device speaks Japanese, so a value that fell through to the first column would show it.
  struct Case {
    int stored;
    LanguageNo language;
    const char* dropdownLog;  // the drop-down handler's line, null when it must not run
  } cases[] = {
      {3, LanguageNo::Chinese_S, "中国語:ja"},
      {5, LanguageNo::French, "フランス語:ja"},
      {6, LanguageNo::English, nullptr},
      {9, LanguageNo::English, nullptr},
      {-1, LanguageNo::English, nullptr},
      {std::numeric_limits<int>::max(), LanguageNo::English, nullptr},
      {std::numeric_limits<int>::min(), LanguageNo::English, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored " + std::to_string(c.stored));
    // The previous run is dropped before the flag is set and the next harness is built, as this
    // loop does not go through TearDown between cases.
    h.reset();
    StartUp::DebugStartRequested = true;  // the debug drop-down in view
    Launch("ja", [&] { PlayerPrefs::SetInt("LanguageData", c.stored); });
    h->Step();
    ASSERT_NE(State(), nullptr);
    auto* s = FindObjectOfType<StartUp>();
    EXPECT_TRUE(h->HasLog("SaveData Found! : " + std::to_string(c.stored)));
    EXPECT_EQ(s->LangNo, c.language);
    EXPECT_EQ(s->DropD->value(), static_cast<int>(c.language)) << "the drop-down shows the language in use";
    EXPECT_EQ(State()->AppLanguage, c.stored) << "the global state keeps the stored value";
    EXPECT_EQ(State()->LanguageColumn(), static_cast<int>(c.language));
    if (c.dropdownLog) {
      EXPECT_TRUE(h->HasLog(c.dropdownLog));
    } else {
      // In the English cases the handler must stay silent. Had it run, it would have logged one of
      // these labels followed by the device language, and might have replaced the stored number.
      for (const char* label : {"日本語:", "英語:", "言語その他→英語:"})
        EXPECT_FALSE(h->HasLog(std::string(label) + "ja")) << "nothing is written back";
    }
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageData"), c.stored);
    ScriptDataSystemCV::Init();
    // The row for "start" sits at index 2 of the script table; its text must come from the column
    // of the language in use, even when AppLanguage is out of range.
    EXPECT_EQ(ScriptDataSystemCV::Get("start"),
              ScriptDataSystemCV::ScData[2].ScriptBody[static_cast<size_t>(c.language)]);
  }
}

// Loads the start-up scene a second time within one run. The global object must be the very same
// one, with its story counters back to zero.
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
  // Adds one for each object with either name, so one PublicValue and one FadeScreen make 2; a
  // duplicate of either would make it 3.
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
  // Choosing an entry by hand runs the same handler as start-up. Entry 6 is outside the supported
  // languages, so the handler settles on English, number 1, and logs the device language, still
  // ko, after its label.
  s->DropD->value(6);
  EXPECT_EQ(State()->AppLanguage, 1);
  EXPECT_TRUE(h->HasLog("言語その他→英語:ko"));
  EXPECT_FALSE(PlayerPrefs::HasKey("LanguageData"));
}

struct Jump {
  std::string tag;
  // A stage of -1 also means that StageCount is not checked, while a demo of -1 is checked against
  // the marker value set before the tap.
  int stage, demo;    // -1: unchanged
  std::string scene;  // empty: the stage's battle scene
};

TEST_F(StartUpFixture, EveryJumpMenuButtonReachesItsSceneAndCounters) {
  std::vector<Jump> jumps = {{"StaffRoll", 4, 2, "StaffRoll"},
                             {"Teabreak", 2, 3, "DemoMainTeaBreak"},
                             {"Store_BTN", 0, 4, "Store"},
                             {"Title_BTN", -1, -1, "TitleScene"}};
  // Adds four buttons for each of five stages, so 24 jumps with the fixed ones. S2_AD, for
  // example, has s = 1 and ends at stage 2, demo 0; S5_AD has no next stage and stays at stage 4
  // with demo 1.
  for (int s = 0; s < 5; ++s) {
    std::string n = "S" + std::to_string(s + 1);
    jumps.push_back({n + "_BD", s, 0, "DemoMain"});
    jumps.push_back({n + "_MAIN", s, -1, ""});
    // The after-win story scene moves on to the next stage's before-battle scene at its start.
    jumps.push_back({n + "_AD", s < 4 ? s + 1 : s, s < 4 ? 0 : 1, "DemoMain"});
    jumps.push_back({n + "_LAD", s, 2, "DemoMainContinue"});
  }
  for (const Jump& j : jumps) {
    SCOPED_TRACE(j.tag);
    StartUp::DebugStartRequested = true;
    Launch();
    h->Step();
    // No row of the table expects 7, so finding it afterwards proves that the button left the
    // counter alone.
    State()->DemoNo = 7;  // to see "unchanged"
    GameObject* button = GameObject::FindWithTag(j.tag);
    ASSERT_NE(button, nullptr);
    h->Tap(button->transform()->position());
    // Scene names count from one and stages from zero: S3_MAIN has stage 2 and leads to
    // GameMainS3.
    std::string scene = !j.scene.empty() ? j.scene : "GameMainS" + std::to_string(j.stage + 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name, scene);
    if (j.stage >= 0) {
      EXPECT_EQ(State()->StageCount, j.stage);
    }
    EXPECT_EQ(State()->DemoNo, j.demo >= 0 ? j.demo : 7);
    // Called by hand so that each button starts from a fresh run; it also clears the debug flag,
    // which is why the loop sets it again every time.
    TearDown();
  }
}

}  // namespace
