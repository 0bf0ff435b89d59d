// The loading scene and the rewarded-movie scene in the running game: the progress text, the
// held load, skip, watch (on the desktop stub and through the simulated Android SDK), the
// failure panel, and the bonus the next duel consumes.
#include <gtest/gtest.h>

#include "../ServicesTestSupport.h"
#include "battle/BattleMain.h"
#include "battle/Fighters.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"

using engine::GameObject;
using engine::RuntimePlatform;
using engine::SceneManager;

namespace {

// Fixture that drives the real scenes. A test calls Boot first, then OpenLoading, and then taps
// buttons by object name. An ASSERT that fails inside one of these helpers leaves just that
// helper, so the test body carries on after it.
struct Loading : ServicesTest {
  // The game started and taken to the title, so that the persistent objects exist.
  void Boot(RuntimePlatform platform) {
    Start(platform);
    h().Load("StartUp");
    ASSERT_TRUE(h().StepUntil([] { return SceneManager::GetActiveScene().name == "TitleScene"; }, 900));
  }
  // Goes through StartUp::PV without a null check, so Boot must have run.
  PublicValeSc* State() const { return StartUp::PV->GetComponent<PublicValeSc>(); }
  static std::string Scene() { return SceneManager::GetActiveScene().name; }
  bool Reaches(const std::string& scene, int frames) {
    return h().StepUntil([&] { return Scene() == scene; }, frames);
  }
  // Opens the loading scene for a duel and waits until the load is held at 90 %.
  void OpenLoading(const std::string& battle) {
    // The target is a static that must be set before the scene opens; it names the duel that the
    // held load leads to.
    LoadingScene::LoadingSceneName = battle;
    SceneManager::LoadScene("Loading");
    ASSERT_TRUE(Reaches("Loading", 5));
    // Twenty frames are enough for the progress to reach its held value, which the tests then read
    // as "(90%)".
    h().Step(20);
  }
  void Tap(const char* name) {
    GameObject* go = GameObject::Find(name);
    ASSERT_NE(go, nullptr) << name;
    h().Tap(go->transform()->position());
  }
  static LoadingScene* Sc() { return engine::FindObjectOfType<LoadingScene>(); }
  // Returns -1 when no duel is running, so a missing BattleMain cannot pass for a duel with a
  // bonus of 0.
  static float BonusOfTheDuel() {
    BattleMain* b = engine::FindObjectOfType<BattleMain>();
    return b ? b->AD_HP : -1;
  }
};

// The percentage is cut down, not rounded: 0.456 gives 45. The 0.9 row guards the arithmetic,
// because 0.9f lies slightly below 0.9 and truncating a product taken in double precision would
// show 89.
TEST_F(Loading, TheProgressTextShowsTheWholePercentBetweenParentheses) {
  struct Case {
    float prop;
    const char* text;
  } cases[] = {{0, "(0%)"}, {0.456f, "(45%)"}, {0.9f, "(90%)"}, {1, "(100%)"}};
  for (const Case& c : cases) EXPECT_EQ(LoadingScene::PercentText(c.prop), c.text) << c.prop;
}

TEST_F(Loading, SkippingOpensTheDuelWithoutTheBonusAndTheLoadWaitsUntilThen) {
  Boot(RuntimePlatform::Desktop);
  OpenLoading("GameMainS2");
  ASSERT_NE(Sc(), nullptr);
  EXPECT_EQ(Sc()->percentTextUI->text, "(90%)");
  // Two seconds of frames without input, to show that the load does not finish by itself.
  h().Step(120);
  EXPECT_EQ(Scene(), "Loading") << "held until the player decides";
  Tap("SkipButton");
  ASSERT_TRUE(Reaches("GameMainS2", 10));
  // One more frame lets the new scene start up before its bonus is read.
  h().Step();
  EXPECT_FALSE(GameAdManager::WatchAd);
  EXPECT_EQ(BonusOfTheDuel(), 0);
}

TEST_F(Loading, AWatchedVideoGivesTheNextDuel100HitPointsOnceOnTheDesktopAndOnAndroid) {
  // Both platforms must give the same result, so each turn boots the game anew and runs the whole
  // path.
  for (RuntimePlatform platform : {RuntimePlatform::Desktop, RuntimePlatform::Android}) {
    SCOPED_TRACE(platform == RuntimePlatform::Desktop ? "desktop stub" : "simulated Android SDK");
    Boot(platform);
    OpenLoading("GameMainS2");
    Tap("WatchButton");
    EXPECT_FALSE(GameObject::Find("AdCanvas")) << "the offer is hidden while the video runs";
    // Eight seconds cover the length of the video, after which the duel opens without another tap.
    ASSERT_TRUE(Reaches("GameMainS2", 60 * 8));
    EXPECT_TRUE(h().HasLog("AD222222222222222222222"));
    h().Step();
    EXPECT_EQ(BonusOfTheDuel(), 100);
    EXPECT_FALSE(GameAdManager::WatchAd) << "the duel consumed it";
    BattleMain* duel = engine::FindObjectOfType<BattleMain>();
    ASSERT_TRUE(duel && duel->PlayerPara);
    // The bonus raises the maximum as well as the current hit points, so the duel starts with a
    // full bar.
    EXPECT_EQ(duel->PlayerMaxHitPoint, duel->PlayerPara->Player_HP + 100);
    EXPECT_EQ(duel->PlayerHitPoint, duel->PlayerMaxHitPoint);
    // The next duel starts without it.
    SceneManager::LoadScene("GameMainS3");
    ASSERT_TRUE(Reaches("GameMainS3", 5));
    h().Step();
    EXPECT_EQ(BonusOfTheDuel(), 0);
  }
  // Read after the last turn, which is the Android one.
  EXPECT_EQ(JavaCalls("showVideoAd").size(), 1u) << "the Android run went through the Java SDK";
}

TEST_F(Loading, AVideoThatCannotBePlayedShowsTheFailurePanelAndKeepsTheLoadHeld) {
  Boot(RuntimePlatform::Android);
  // Set after Boot and before the tap, so the video is requested and then fails to show.
  engine::java::SimulatedAdSdk::fill = false;
  OpenLoading("GameMainS4");
  Tap("WatchButton");
  h().Step(3);
  EXPECT_TRUE(h().HasLog("AD111111111111111111111"));
  EXPECT_TRUE(GameObject::Find("NoLoadPanel"));
  EXPECT_FALSE(GameObject::Find("AdCanvas"));
  h().Step(120);
  EXPECT_EQ(Scene(), "Loading");
  EXPECT_EQ(Sc()->percentTextUI->text, "(90%)");
  // Closing the panel restores the offer but does not release the load; that takes the skip below.
  Tap("NoLoadButton");
  h().Step();
  EXPECT_FALSE(GameObject::Find("NoLoadPanel"));
  EXPECT_TRUE(GameObject::Find("AdCanvas")) << "back to the offer: try again or skip";
  Tap("SkipButton");
  ASSERT_TRUE(Reaches("GameMainS4", 10));
  h().Step();
  EXPECT_EQ(BonusOfTheDuel(), 0);
  EXPECT_FALSE(GameAdManager::WatchAd);
}

TEST_F(Loading, TheRewardedMovieSceneLeadsToLoadingWithTheCurrentStagesDuel) {
  Boot(RuntimePlatform::Desktop);
  // Duel scenes are numbered one above the stage: stage 1 leads to GameMainS2 and stage 4 to
  // GameMainS5.
  for (int stage : {1, 4}) {
    SCOPED_TRACE(stage);
    State()->StageCount = stage;
    // Cleared so that the log checks cannot be met by lines from the previous stage.
    h().logs.clear();
    SceneManager::LoadScene("AdRewordMovie");
    ASSERT_TRUE(Reaches("AdRewordMovie", 2));
    // The movie scene moves on within two frames, since no advert is loaded and nothing is played.
    ASSERT_TRUE(Reaches("Loading", 2));
    EXPECT_EQ(LoadingScene::LoadingSceneName, "GameMainS" + std::to_string(stage + 1));
    EXPECT_TRUE(h().HasLog("MovieRewardMain Start()"));
    EXPECT_TRUE(h().HasLog("MovieRewardMain ads not loaded"));
    EXPECT_FALSE(h().HasLog("MovieRewardMain PlayMovie"));
  }
}

}  // namespace
