// The story scenes, the staff roll and the ending pieces, run in the harness.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/Fighters.h"
#include "core/LoadingScene.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/testing/Harness.h"
#include "scenes/Scenes.h"
#include "screens/TitleSc.h"
#include "story/ContinueRing.h"
#include "story/DemoScript.h"
#include "story/Ending.h"
#include "story/StaffRollSC.h"

namespace {

using engine::GameObject;
using engine::SceneManager;

// The game started in a harness and taken to one scene with a story position.
struct Story : ::testing::Test {
  // Held by pointer so that SetUp can register the scenes before the harness is built and TearDown
  // can end the game between tests.
  std::unique_ptr<engine::testing::Harness> h;
  void SetUp() override {
    scenes::RegisterAll();
    h = std::make_unique<engine::testing::Harness>();
    h->Load("StartUp");
    ASSERT_TRUE(h->StepUntil([] { return SceneManager::GetActiveScene().name == "TitleScene"; }, 600));
    // These flags are static and outlive the harness, so a value raised by an earlier test would
    // still be set here.
    TitleSc::reviewFlag = TitleSc::interstitialFlag = false;
  }
  void TearDown() override { h.reset(); }
  // Read from StartUp::PV on each call instead of being kept, so a test that passes through
  // StartUp again gets the component in place at that moment.
  PublicValeSc* State() const { return StartUp::PV->GetComponent<PublicValeSc>(); }
  // The position is written before the load because the scene's components pick their script from
  // it when they start. A failed ASSERT in here returns from Open alone; the calling test goes on.
  void Open(const std::string& scene, int stage, int demoNo) {
    State()->StageCount = stage;
    State()->DemoNo = demoNo;
    SceneManager::LoadScene(scene);
    ASSERT_TRUE(h->StepUntil([&] { return SceneManager::GetActiveScene().name == scene; }, 10));
    h->Step();  // the scene's components start
  }
  // A button counts as gone once Find no longer returns it, so hiding and removing look the same
  // to this check.
  static bool Active(const char* name) { return GameObject::Find(name) != nullptr; }
  void Tap(const char* name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    h->Tap(go->transform()->position());
  }
  // Hands back false when the frames run out and reports nothing itself, so callers wrap it in
  // ASSERT_TRUE.
  bool Reaches(const std::string& scene, int frames = 200) {
    return h->StepUntil([&] { return SceneManager::GetActiveScene().name == scene; }, frames);
  }
};

TEST_F(Story, TheContinueButtonHidesTenSecondsAfterTheFadeInAndGiveUpRaisesTheTitleFlags) {
  struct Case {
    int stage;
    bool review;
  } cases[] = {{0, false}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage + 1));
    // The first case leaves interstitialFlag raised, and without this the second would pass on the
    // old value.
    TitleSc::reviewFlag = TitleSc::interstitialFlag = false;
    // The two cases report 4200 and 4202, so the first case's entry can't satisfy the second's
    // check. Score starts at 77 to make its reset to 0 visible.
    State()->LossScore = 4200 + c.stage;
    State()->Score = 77;
    Open("DemoMainContinue", c.stage, 2);
    auto* driver = engine::FindObjectOfType<DemoScript>();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(State()->Score, 0);
    EXPECT_EQ(engine::Leaderboard::Scores("Score").front(), 4200 + c.stage) << "the lost score is reported";
    // The offer's time starts after the fade-in, so the frame count below has to begin here.
    ASSERT_TRUE(h->StepUntil([&] { return driver->FadeStatus == 0; }, 60));
    // At 60 frames a second ten seconds are 600 frames: the button must still show after 590 and
    // be gone after 610.
    h->Step(590);
    EXPECT_TRUE(Active("Continue_BTN"));
    h->Step(20);
    EXPECT_FALSE(Active("Continue_BTN"));
    ASSERT_TRUE(Active("End_BTN"));
    Tap("End_BTN");
    EXPECT_TRUE(h->HasLog("Set Interstitial Flag On"));
    EXPECT_TRUE(TitleSc::interstitialFlag);
    EXPECT_EQ(TitleSc::reviewFlag, c.review);
    // Giving up restarts the game from StartUp. Waiting for the title as well gives the next case
    // the same starting point as SetUp does.
    ASSERT_TRUE(Reaches("StartUp"));
    ASSERT_TRUE(Reaches("TitleScene", 600));
  }
}

// The continue button shows the offer's time left: its ring runs down with the driver's timer,
// from full at the start to empty when the button goes, reddening in its last seconds.
TEST_F(Story, TheContinueButtonsRingRunsDownWithTheTimeLeftOnTheOffer) {
  Open("DemoMainContinue", 0, 2);
  auto* driver = engine::FindObjectOfType<DemoScript>();
  auto* ring = engine::FindObjectOfType<ContinueRing>();
  ASSERT_TRUE(driver && ring && ring->Ring);
  ASSERT_EQ(ring->transform()->parent(), driver->ContinueBtn->transform()) << "it goes with the button";
  engine::Image* fill = ring->Ring.get();
  EXPECT_EQ(fill->type, engine::Image::Type::Filled);
  EXPECT_EQ(fill->fillMethod, engine::Image::FillMethod::Radial360);
  // Above the fullest ring, which is 1, so the first frame passes the comparison.
  float previous = 2;
  // The cap of 700 frames leaves room for the fade-in besides the 600 of the offer; normally the
  // loop ends when the button goes.
  for (int frame = 0; frame < 700 && Active("Continue_BTN"); ++frame) {
    // With a quarter of the time used up the ring must stand at 0.75. The expected value is held
    // at 0 in case the timer passes the limit while the button still shows.
    float left = 1 - driver->ContinueTime / DemoScript::kContinueSeconds;
    EXPECT_NEAR(fill->fillAmount, std::max(left, 0.0f), 1e-5f) << "frame " << frame;
    EXPECT_LE(fill->fillAmount, previous) << "it only runs down";
    previous = fill->fillAmount;
    if (driver->ContinueTime < 5) {
      EXPECT_EQ(fill->color, ring->full);
    }
    h->Step();
  }
  EXPECT_FALSE(Active("Continue_BTN"));
  EXPECT_EQ(driver->CountDownStatus, 1);
  // The last fill was read one frame before the button went. One frame of 600 takes about 0.0017
  // off the ring, so what remains is well under 0.01.
  EXPECT_LT(previous, 0.01f) << "empty when the offer ends";
  EXPECT_NEAR(fill->color.r, ring->ending.r, 0.01f) << "red in its last seconds";
  EXPECT_NEAR(fill->color.g, ring->ending.g, 0.01f);
  EXPECT_NEAR(fill->color.b, ring->ending.b, 0.01f);
}

TEST_F(Story, TheFinalWinReportsTheScoreHidesNextAndItsExitButtonOpensTheStaffRollAtOnce) {
  State()->Score = 98765;
  Open("DemoMain", 4, 1);
  EXPECT_TRUE(h->HasLog("Demo 1 Start StageCount : 4"));
  EXPECT_FALSE(Active("NextBtn"));
  // Winning leaves the stage at 4 while the scene runs; the tap on the exit button is what moves
  // it to 5, checked at the end.
  EXPECT_EQ(State()->StageCount, 4);
  // Comparing the whole list, and the number of events below, also catches a score that is
  // reported twice.
  EXPECT_EQ(engine::Leaderboard::Scores("Score"), std::vector<int64_t>{98765});
  auto reports = h->Events("leaderboard");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["board"], "Score");
  ASSERT_TRUE(h->StepUntil([] { return engine::FindObjectOfType<DemoScript>()->FadeStatus == 0; }, 60));
  Tap("ExitButton");
  // The short limit is the check: a fade-out would use up these six frames before the scene
  // changed.
  ASSERT_TRUE(Reaches("StaffRoll", 6)) << "no fade before the staff roll";
  EXPECT_EQ(State()->StageCount, 5);
}

TEST_F(Story, ABeforeBattleScriptEndsWithATapThatLeadsThroughLoadingToTheBattle) {
  Open("DemoMain", 0, 0);
  auto* driver = engine::FindObjectOfType<DemoScript>();
  ASSERT_NE(driver->AGo, nullptr);
  EXPECT_EQ(driver->AGo->name, "Demo_Before1");
  // Each tap hurries a page or turns it; a few taps finish stage 1's four pages.
  for (int i = 0; i < 40 && driver->DemoEndStatus != 1; ++i) {
    Tap("TextBase");
    h->Step(2);
  }
  ASSERT_EQ(driver->DemoEndStatus, 1);
  // Stage index 0 has its pages under "st1_", and the script must have stopped on the fourth.
  EXPECT_EQ(driver->ScriptID, "st1_4");
  Tap("TextBase");
  ASSERT_TRUE(Reaches("Loading"));
  EXPECT_EQ(LoadingScene::LoadingSceneName, "GameMainS1");
  // The loading scene holds the duel until the player skips (or watches) the offered video.
  h->Step(30);
  Tap("SkipButton");
  ASSERT_TRUE(Reaches("GameMainS1"));
  // The order of scene events shows that the battle was entered from the loading scene. The size
  // check comes first because the index counts back from the end.
  std::vector<std::string> scenes;
  for (auto& e : h->Events("scene")) scenes.push_back(e["name"]);
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[scenes.size() - 2], "Loading");
}

TEST_F(Story, ThePicturesSoundCuesPlayThroughTheScenesAudio) {
  // The before-battle chains whose clips carry sound cues, and the effects those cues play.
  struct Case {
    int stage;
    // A multiset, so a cue that sounds twice fails just as a missing one does.
    std::multiset<std::string> effects;
  } cases[] = {
      {0, {"se_bell"}}, {1, {}}, {2, {"se_bell"}}, {3, {"se_bell"}}, {4, {"se_bell", "se_swing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage + 1));
    SceneManager::LoadScene("TitleScene");  // each chain in a scene of its own
    ASSERT_TRUE(Reaches("TitleScene", 10));
    // Cleared after the title has loaded, so sounds from the title and from the previous chain
    // stay out of the count.
    engine::Audio::recorder()->ClearEvents();
    // The log keeps growing over the cases, so the test compares the count before and after
    // instead of expecting none.
    size_t missing = h->CountLog("AudioContollor\u3000Missing");
    Open("DemoMain", c.stage, 0);
    auto* driver = engine::FindObjectOfType<DemoScript>();
    ASSERT_TRUE(driver && driver->AGo);
    EXPECT_EQ(driver->Aev.get(), driver->AGo->GetComponentInChildren<::AnimationEvent>());
    // The clip's event component must point at the driver's own audio object, as the filter
    // further down accepts sounds from that object alone.
    EXPECT_EQ(driver->AGo->GetComponentInChildren<::AnimationEvent>()->AdcObj.get(), driver->AudioObj.get());
    for (int i = 0; i < 80 && driver->DemoEndStatus != 1; ++i) {
      Tap("TextBase");
      h->Step(30);  // long enough for each page's cue to reach its event
    }
    ASSERT_EQ(driver->DemoEndStatus, 1);
    // The last page's cue may still be on its way when the script ends.
    h->Step(60);
    EXPECT_EQ(h->CountLog("AudioContollor\u3000Missing"), missing);
    std::multiset<std::string> effects;
    // Music and sounds from other objects are recorded too; one-shots on the driver's audio object
    // are what the cues produce.
    for (const engine::AudioEvent& e : engine::Audio::recorder()->plays())
      if (e.kind == engine::AudioEvent::Kind::PlayOneShot && e.object == driver->AudioObj->name) effects.insert(e.clip);
    EXPECT_EQ(effects, c.effects);
  }
}

TEST_F(Story, DraggingTheRollStopsAtItsEndAndAtMinus800AndLeavingNeedsTwoSecondsAtTheEnd) {
  Open("StaffRoll", 4, 2);
  auto* roll = engine::FindObjectOfType<StaffRollSC>();
  ASSERT_NE(roll, nullptr);
  EXPECT_FLOAT_EQ(roll->EndLine, 740) << "half the end marker's depth";
  ASSERT_TRUE(h->StepUntil([&] { return roll->FadeStatus == 0; }, 60));
  h->Press({0, 0, 0});
  h->Step();
  EXPECT_EQ(roll->Status, 1) << "an early tap starts a drag";
  // Each drag goes far past its limit, so the position must stop exactly on EndLine, then on
  // kLowestY.
  h->Move({0, 1900, 0});
  h->Step(2);
  EXPECT_FLOAT_EQ(roll->Pos.y, roll->EndLine);
  h->Move({0, -1900, 0});
  h->Step(2);
  EXPECT_FLOAT_EQ(roll->Pos.y, StaffRollSC::kLowestY);
  EXPECT_FLOAT_EQ(roll->BasePlane->transform()->localPosition.y, StaffRollSC::kLowestY);
  h->Release();
  h->Step();
  EXPECT_EQ(roll->Status, 0);
  // After the release the roll climbs by itself from -800 to 740, and tmm counts the seconds it
  // has stood at the end. The 1200 frames cover both.
  ASSERT_TRUE(h->StepUntil([&] { return roll->tmm > 1.0f; }, 1200));
  h->Tap({0, 0, 0});
  EXPECT_EQ(roll->FadeStatus, 0) << "one second at the end is not enough";
  h->Release();
  h->Step();
  // Slightly past two seconds, so the tap doesn't land on the limit itself.
  ASSERT_TRUE(h->StepUntil([&] { return roll->tmm > 2.05f; }, 200));
  h->Tap({0, 0, 0});
  EXPECT_EQ(roll->FadeStatus, 2);
  ASSERT_TRUE(Reaches("StartUp", 60));
}

struct Pieces : ::testing::Test {
  // No StartUp scene is loaded here; the tests build the objects they need by hand.
  engine::testing::Harness h;
};

TEST_F(Pieces, TheEndingForegroundWrapsOnTheFrameAfterItReaches100) {
  GameObject* root = GameObject::Create("Scenery");
  auto* scenery = root->AddComponent<MirelEndDemo>();
  scenery->MirelEndBg = GameObject::Create("Bg");
  scenery->MirelEndFt = GameObject::Create("Ft");
  // After 100 frames x is exactly 100. The next frame finds it there and puts it at -100, so 100
  // itself is still shown for one frame.
  h.Step(100);
  EXPECT_FLOAT_EQ(scenery->MirelEndFt->transform()->position().x, 100);
  h.Step();
  EXPECT_FLOAT_EQ(scenery->MirelEndFt->transform()->position().x, -100);
  EXPECT_FLOAT_EQ(scenery->MirelEndBg->transform()->position().y, -200);
}

TEST_F(Pieces, PetalsCircleAroundADriftingCentreAndLeaveAfterThreeSeconds) {
  for (int seed = 0; seed < 5; ++seed) {
    // A fixed seed makes the random drift the same in every run, while five seeds try different
    // drifts.
    engine::Random::InitState(static_cast<uint32_t>(seed));
    auto* right = GameObject::Create("Right")->AddComponent<MirelP_Sc>();
    auto* left = GameObject::Create("Left")->AddComponent<SovaniP_Sc>();
    h.Step(10);
    for (PetalDrift* p : std::vector<PetalDrift*>{right, left}) {
      engine::Vector3 at = p->transform()->position();
      // pos is the moving centre, and the petal stays 6 from it whatever the angle: an offset of
      // 3.6 and 4.8 gives 6.
      EXPECT_NEAR(std::hypot(at.x - p->pos.x, at.y - p->pos.y), 6, 1e-3);
      EXPECT_LE(std::abs(p->AddVec.y), 6);
    }
    EXPECT_GE(right->AddVec.x, -1);
    EXPECT_LE(right->AddVec.x, 8);
    EXPECT_GE(left->AddVec.x, -8);
    EXPECT_LE(left->AddVec.x, -1);
    // The Ref turns false once its object is destroyed, which a plain pointer could not show.
    engine::Ref<MirelP_Sc> gone = right;
    // With the 10 frames before, the petals have lived 190 frames, just past the 180 that make
    // three seconds.
    h.Step(180);
    EXPECT_FALSE(gone) << "removed after three seconds";
  }
}

TEST_F(Pieces, TheResultShowsTheWinnersPoseAndCaptionAndLeadsToTheLogo) {
  scenes::RegisterAll();
  GameObject* state = GameObject::Create("PublicValue");
  auto* pv = state->AddComponent<PublicValeSc>();
  // Winner 0 takes P_Win and P_str. A rival's number is one above its place in the lists, so 2
  // takes the second entries, "Continue3" and "rival 2 wins".
  for (int winner : {0, 2}) {
    pv->Win_Character = winner;
    GameObject* go = GameObject::Create("Result");
    auto* anim = go->AddComponent<engine::Animator>();
    anim->controller = engine::AnimationLibrary::Controller("StoryContinue");
    auto* label = go->AddComponent<engine::Text>();
    auto* result = go->AddComponent<Result_sc>();
    result->ani = anim;
    result->txt = label;
    result->P_Win = "Continue1";
    result->E_Win = {"Continue2", "Continue3"};
    result->P_str = "heroine wins";
    result->E_str = {"rival 1 wins", "rival 2 wins"};
    h.Step(2);
    EXPECT_EQ(label->text, winner == 0 ? "heroine wins" : "rival 2 wins");
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, winner == 0 ? "Continue1" : "Continue3");
    EXPECT_EQ(result->status, 1) << "no fade on the screen: it is over at once";
    h.Tap({0, 0, 0});
    h.Step(2);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "LogoScene");
    // The change to the logo scene ends this pass's objects, so the next pass needs a new state
    // object before it writes through pv.
    state = GameObject::Create("PublicValue");
    pv = state->AddComponent<PublicValeSc>();
  }
}

}  // namespace
