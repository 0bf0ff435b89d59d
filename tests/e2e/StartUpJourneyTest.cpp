// The start of the game as the headless runner plays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

// Each test gets its own data directory, empty of settings unless the test writes some before
// calling Run.
struct Journey : ::testing::Test {
  engine::testing::TempDir dir;
  std::string data() const { return dir.path() + "/data"; }
  std::string trace() const { return dir.path() + "/t.jsonl"; }
  engine::testing::ProcessResult Run(const std::string& args) {
    return engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + data() + " --trace " +
                                       trace() + " " + args);
  }
  bool Logged(const std::vector<nlohmann::json>& lines, const std::string& text) {
    for (auto& l : EventsOfType(lines, "log"))
      if (l["text"] == text) return true;
    return false;
  }
};

TEST_F(Journey, FirstLaunchReachesTheTitleInTheDeviceLanguage) {
  auto r = Run("--until-scene TitleScene --system-language zh-Hant");
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  EXPECT_TRUE(Logged(lines, "SaveData Not Found"));
  auto scenes = EventsOfType(lines, "scene");
  // Fatal, since the two scenes are indexed below; it also rules out any extra scene on the way to
  // the title.
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "StartUp");
  EXPECT_EQ(scenes[1]["name"], "TitleScene");
  // The last trace line carries the run's final scene, settings and state. The reference stays
  // valid as long as lines is left alone.
  const auto& final = lines.back();
  EXPECT_EQ(final["scene"], "TitleScene");
  // A language taken from the device is used but not stored, so it shows in the state and not in
  // the settings.
  EXPECT_FALSE(final["settings"]["int"].contains("LanguageData"));
  EXPECT_EQ(final["state"]["AppLanguage"], 2);
  EXPECT_EQ(final["state"]["StageCount"], 0);
  EXPECT_EQ(final["state"]["DemoNo"], 0);
}

TEST_F(Journey, StoredLanguageIsUsedAndLogged) {
  // An ofstream does not create directories, so without this the settings would silently not be
  // written.
  std::filesystem::create_directories(data());
  // The stored 4 differs from the 2 that zh-Hant gives above, and the run's device language is ja,
  // so the final 4 can only come from the file.
  std::ofstream(data() + "/settings.json") << R"({"int": {"LanguageData": 4}})";
  auto r = Run("--until-scene TitleScene --system-language ja");
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  EXPECT_TRUE(Logged(lines, "SaveData Found! : 4"));
  EXPECT_EQ(lines.back()["state"]["AppLanguage"], 4);
}

// The tag S2_AD has to set both halves of the story position, StageCount 1 and DemoNo 1, before
// DemoMain loads.
TEST_F(Journey, DebugStartJumpsFromTheMenuByTag) {
  std::string script = dir.path() + "/in.txt";
  std::ofstream(script) << "wait-object S2_AD\ntap S2_AD\nwait-scene DemoMain\n";
  auto r = Run("--debug-start --input " + script);
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  EXPECT_EQ(lines.back()["scene"], "DemoMain");
  EXPECT_EQ(lines.back()["state"]["StageCount"], 1);
  EXPECT_EQ(lines.back()["state"]["DemoNo"], 1);
  EXPECT_EQ(lines.back()["state"]["DebugOn"], true);
}

}  // namespace
