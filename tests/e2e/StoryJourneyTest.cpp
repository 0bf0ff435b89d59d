// The story's journeys as the headless runner plays them with tap input, started from the
// start-up scene's jump menu (--debug-start), which sets the story position the duels would.
#include <filesystem>
#include <fstream>

#include "tests/e2e/journey/JourneyFixture.h"

namespace {

using engine::testing::EventsOfType;

TEST_F(StoryJourney, AfterWinningStage1TheStoryMovesToStage2AndShowsTheNextIndicator) {
  auto r = Play("wait-object S1_AD\ntap S1_AD\nwait-scene DemoMain\nwait-object NextBtn\n");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Logged("Demo 1 Start StageCount : 0"));
  EXPECT_EQ(Final()["scene"], "DemoMain");
  EXPECT_EQ(Final()["state"]["StageCount"], 1);
  EXPECT_EQ(Final()["state"]["DemoNo"], 0);
}

TEST_F(StoryJourney, AContinueGoesStraightToTheBattleAtStage1OrAfterAPurchase) {
  struct Case {
    const char* jump;
    bool purchased;
    const char* battle;
  } cases[] = {{"S1_LAD", false, "GameMainS1"}, {"S3_LAD", true, "GameMainS3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jump);
    std::filesystem::create_directories(data());
    std::ofstream(data() + "/settings.json") << (c.purchased ? R"({"int": {"C_sv_00_rc": 1}})" : "{}");
    auto r = Play(std::string("wait-object ") + c.jump + "\ntap " + c.jump +
                  "\nwait-scene DemoMainContinue\nwait 30\ntap Continue_BTN\nwait-scene Loading\n"
                  "wait-object SkipButton\nwait 10\ntap SkipButton\nwait-scene " +
                  c.battle + "\n");
    ASSERT_EQ(r.code, 0) << r.output;
    auto scenes = Scenes();
    ASSERT_GE(scenes.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(scenes.end() - 3, scenes.end()),
              (std::vector<std::string>{"DemoMainContinue", "Loading", c.battle}));
    for (auto& e : EventsOfType(lines, "analytics")) EXPECT_NE(e["event"], "ad_offer") << "no advert is offered";
    EXPECT_EQ(Final()["state"]["Score"], 0);
  }
}

TEST_F(StoryJourney, AContinueAtStage3WithoutAPurchaseShowsTheCautionThenTheRewardedMovie) {
  auto r = Play(
      "wait-object S3_LAD\ntap S3_LAD\nwait-scene DemoMainContinue\nwait 30\ntap Continue_BTN\n"
      "wait-object CautionContinue\nwait 2\ntap CautionText\nwait-scene Loading\n");
  ASSERT_EQ(r.code, 0) << r.output;
  auto scenes = Scenes();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[scenes.size() - 2], "AdRewordMovie") << "the rewarded-movie scene leads on to the loading scene";
  EXPECT_EQ(Final()["settings"]["int"]["ContinueMessage"], 1);
  auto offers = EventsOfType(lines, "analytics");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0]["event"], "ad_offer");
  EXPECT_EQ(offers[0]["rewarded"], true);
}

TEST_F(StoryJourney, GiveUpStaysOfferedAfterTheContinueButtonHasGone) {
  // Eleven seconds in the continue scene, then give up: back to the start-up scene (which shows
  // its jump menu again in these debug runs).
  auto r =
      Play("wait-object S2_LAD\ntap S2_LAD\nwait-scene DemoMainContinue\nwait 660\ntap End_BTN\nwait-scene StartUp\n");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(Logged("Set Interstitial Flag On"));
  EXPECT_EQ(Final()["state"]["StageCount"], 0);
  // And the continue button cannot be pressed any more by then.
  r = Play("wait-object S2_LAD\ntap S2_LAD\nwait-scene DemoMainContinue\nwait 660\ntap Continue_BTN\n",
           "--debug-start --frames 900");
  EXPECT_EQ(r.code, 3) << r.output;
  EXPECT_EQ(EventsOfType(lines, "input_error").size(), 1u);
}

TEST_F(StoryJourney, TheTeaBreakIsLeftByItsEndButtonOrTheExitButtonAndLeadsToStage3) {
  struct Case {
    const char* name;
    const char* leave;
  } cases[] = {{"end button after the script", "wait 800\ntap End_BTN\n"},
               {"exit button while typing", "wait 30\ntap ExitButton\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Play(std::string("wait-object Teabreak\ntap Teabreak\nwait-scene DemoMainTeaBreak\n") + c.leave +
                  "wait-scene DemoMain\nwait 2\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Logged("Teabreak End Click"));
    EXPECT_TRUE(Logged("TeaBreak End  StageCount:1  DemoNo: 1"));
    EXPECT_TRUE(Logged("Demo 1 Start StageCount : 1"));
    EXPECT_EQ(Final()["state"]["StageCount"], 2) << "stage 3's before-battle scene";
    EXPECT_EQ(Final()["state"]["DemoNo"], 0);
  }
}

TEST_F(StoryJourney, TheStaffRollIsLeftOnlyAfterRestingAtItsEndForMoreThanTwoSeconds) {
  // The roll reaches its end about 770 frames in; a tap one second later only drags it.
  auto r = Play(
      "wait-object StaffRoll\ntap StaffRoll\nwait-scene StaffRoll\nwait 830\ntap roll00\nwait 120\ntap roll00\n"
      "wait-scene StartUp\n");
  ASSERT_EQ(r.code, 0) << r.output;
  std::vector<double> waits;
  for (auto& l : EventsOfType(lines, "log")) {
    std::string text = l["text"];
    if (text.rfind("Time>>>", 0) == 0) waits.push_back(std::stod(text.substr(7)));
  }
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_GT(waits[0], 0.5);
  EXPECT_LT(waits[0], 2.0);
  EXPECT_GT(waits[1], 2.0);
  auto scenes = Scenes();
  EXPECT_EQ(std::vector<std::string>(scenes.end() - 2, scenes.end()),
            (std::vector<std::string>{"StaffRoll", "StartUp"}));
}

// The autoplay bot plays the battles: the whole story runs from the title's start to the staff roll
// and back to the title.
TEST_F(StoryJourney, AutoplayRunsFromTheTitleToTheStaffRollAndBack) {
  std::string trace = dir.path() + "/auto.jsonl";
  auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --autoplay --data-dir " + data() +
                                       " --trace " + trace + " --frames 40000");
  ASSERT_EQ(r.code, 0) << r.output;
  lines = engine::testing::ReadJsonLines(trace);
  std::vector<std::string> want = {
      "StartUp",          "TitleScene", "DemoMain", "Loading",    "GameMainS1", "DemoMain",  "Loading",    "GameMainS2",
      "DemoMainTeaBreak", "DemoMain",   "Loading",  "GameMainS3", "DemoMain",   "Loading",   "GameMainS4", "DemoMain",
      "Loading",          "GameMainS5", "DemoMain", "StaffRoll",  "StartUp",    "TitleScene"};
  auto scenes = Scenes();
  // Lost duels add continue scenes; the journey's own scenes appear in this order.
  size_t at = 0;
  for (const std::string& s : scenes)
    if (at < want.size() && s == want[at]) ++at;
  EXPECT_EQ(at, want.size());
}

}  // namespace
