// The title screen as the headless runner plays it: the menu in every language, and a language
// chosen from the sub-menu carried into the story.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

// Run keeps the data directory between calls, so a test that needs a first launch has to remove it
// itself. Scripts and pictures lie beside that directory, not in it, and survive the removal.
struct TitleJourney : ::testing::Test {
  engine::testing::TempDir dir;
  std::string data() const { return dir.path() + "/data"; }
  std::string trace() const { return dir.path() + "/t.jsonl"; }
  engine::testing::ProcessResult Run(const std::string& args) {
    return engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + data() + " --trace " +
                                       trace() + " " + args);
  }
  // Lists scene events in order and keeps repeats, so a scene that is loaded again appears twice.
  std::vector<std::string> Scenes(const std::vector<nlohmann::json>& lines) {
    std::vector<std::string> out;
    for (auto& e : EventsOfType(lines, "scene")) out.push_back(e["name"]);
    return out;
  }
};

TEST_F(TitleJourney, FromLaunchTheTitleShowsItsMenuInEachLanguage) {
  struct Case {
    const char* device;
    int language;
  } cases[] = {{"ja", 0}, {"en", 1}, {"zh-Hant", 2}, {"zh-Hans", 3}, {"ko", 4}, {"fr", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // Each case has to be a first launch, so that no setting left by the case before can take the
    // place of the device language.
    std::filesystem::remove_all(data());
    // The name carries the device language, so a picture from an earlier case cannot satisfy the
    // check for this one.
    std::string picture = dir.path() + "/title-" + c.device + ".png";
    // The picture is asked for at 390, shortly before the run ends at 400 frames, which leaves the
    // title time to build its menu.
    auto r = Run(std::string("--frames 400 --system-language ") + c.device + " --screenshot 390:" + picture);
    ASSERT_EQ(r.code, 0) << r.output;
    auto lines = ReadJsonLines(trace());
    EXPECT_EQ(Scenes(lines), (std::vector<std::string>{"StartUp", "TitleScene"}));
    EXPECT_EQ(lines.back()["state"]["AppLanguage"], c.language);
    ASSERT_TRUE(std::filesystem::exists(picture));
    // A coarse floor on the file size that a nearly empty image would be expected to miss. The
    // pixels are not compared, so wrong text would still pass.
    EXPECT_GT(std::filesystem::file_size(picture), 10000u);
  }
}

// The device language ja stands for 0, so the 5 at the end can only come from the tap on Lang_5.
TEST_F(TitleJourney, ALanguagePickedInTheSubMenuCarriesIntoTheStory) {
  std::string script = dir.path() + "/in.txt";
  std::ofstream(script) << "wait-scene TitleScene\n"
                           "wait 160\n"
                           "tap SubMenu\n"
                           "wait 2\n"
                           "tap Language_BTN\n"
                           "wait 2\n"
                           "tap Lang_5\n"
                           "wait 160\n"
                           "tap Start_BTN\n"
                           "wait-scene DemoMain\n";
  auto r = Run("--system-language ja --input " + script);
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  // TitleScene appears twice because picking a language loads the title again. That is also why
  // the script waits a second time before it taps Start_BTN.
  EXPECT_EQ(Scenes(lines), (std::vector<std::string>{"StartUp", "TitleScene", "TitleScene", "DemoMain"}));
  const auto& final = lines.back();
  EXPECT_EQ(final["scene"], "DemoMain");
  // Unlike a language taken from the device, a picked one is written to the settings, so both the
  // stored value and the running state must be 5.
  EXPECT_EQ(final["settings"]["int"]["LanguageData"], 5);
  EXPECT_EQ(final["state"]["AppLanguage"], 5);
  EXPECT_EQ(final["state"]["StageCount"], 0);
  EXPECT_EQ(final["state"]["DemoNo"], 0);
  EXPECT_EQ(final["state"]["Score"], 0);
}

// Escape is the back key: it closes the title's sub-menu (so that Start is reached again), then
// in the store closes the policy panel first and only then leaves for the title.
TEST_F(TitleJourney, TheBackKeyBacksOutOfPanelsOneStepAtATime) {
  std::string script = dir.path() + "/in.txt";
  std::ofstream(script) << "wait-scene TitleScene\n"
                           "wait 160\n"
                           "tap Buy_BTN\n"
                           "wait-scene Store\n"
                           "wait 30\n"
                           "tap Policy_BTN\n"
                           "wait 10\n"
                           "key escape\n"
                           "wait 10\n"
                           "key escape\n"
                           "wait-scene TitleScene\n"
                           "wait 160\n"
                           "tap SubMenu\n"
                           "wait 10\n"
                           "key escape\n"
                           "wait 10\n"
                           "tap Start_BTN\n"
                           "wait-scene DemoMain\n";
  auto r = Run("--system-language en --input " + script);
  ASSERT_EQ(r.code, 0) << r.output;
  // The exact list shows what each key press did. Store leads to one new TitleScene, and the
  // escape on the sub-menu adds no scene, so it closed the menu without leaving or reloading the
  // title.
  EXPECT_EQ(Scenes(ReadJsonLines(trace())),
            (std::vector<std::string>{"StartUp", "TitleScene", "Store", "TitleScene", "DemoMain"}));
}

}  // namespace
