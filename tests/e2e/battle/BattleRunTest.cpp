// Battles run by the velmora program: a battle scene opened directly, and duels the autoplay
// bot plays to their end.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

struct BattleRun : ::testing::Test {
  engine::testing::TempDir dir;
  std::string trace() const { return dir.path() + "/t.jsonl"; }
  engine::testing::ProcessResult Run(const std::string& args) {
    return engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + dir.path() +
                                       "/data --trace " + trace() + " " + args + " 2>&1");
  }
};

// Colour of the world point (x, y) in a 1080 x 1920 picture of the frame.
engine::Color32 At(const engine::Texture2D& picture, float x, float y) {
  return picture.GetPixel(static_cast<int>(x + 540), static_cast<int>(y + 960));
}
bool Near(engine::Color32 a, engine::Color32 b, int tolerance = 40) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST_F(BattleRun, ABattleOpenedDirectlyShowsBothFightersConsolesScoreAndGauge) {
  std::string png = dir.path() + "/battle.png";
  auto r = Run("--scene GameMainS1 --frames 250 --screenshot 240:" + png);
  ASSERT_EQ(r.code, 0) << r.output;
  auto picture = engine::Texture2D::LoadFromFile(png);
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width(), 1080);
  const engine::Color32 petal{255, 111, 156}, gauge{255, 107, 156}, skin{247, 215, 193}, heroineHair{59, 34, 48};
  struct Probe {
    const char* what;
    float x, y;
    engine::Color32 colour;
  } probes[] = {
      {"rival console, first icon", -210, 770 + 30, petal},
      {"rival console, ninth icon", -210 + 8 * 74, 770 + 30, petal},
      {"heroine console, fifth icon", -210 + 4 * 74, -880 + 30, petal},
      {"turn gauge", -460, 686, gauge},
      {"rival's face", -120, -80, skin},
      {"heroine's hair", 240, -560, heroineHair},
  };
  for (const Probe& p : probes) {
    engine::Color32 c = At(*picture, p.x, p.y);
    EXPECT_TRUE(Near(c, p.colour)) << p.what << ": " << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  // The score's units column shows a light digit inside its dark panel.
  int light = 0;
  for (int dx = -20; dx <= 20; ++dx)
    for (int dy = -30; dy <= 30; ++dy) light += At(*picture, 90 + 3.5f * 48 + dx, 880 + dy).r > 200;
  EXPECT_GT(light, 20);
  // No icon beyond the heroine's five.
  EXPECT_FALSE(Near(At(*picture, -210 + 5 * 74, -880 + 30), petal));
}

// What a duel played by the bot left in its trace.
struct Duel {
  bool won = false, lost = false;
  std::string exitScene;
  bool started = false, countersWritten = false;
};

Duel Outcome(const std::vector<nlohmann::json>& lines, int stage) {
  Duel d;
  auto scenes = EventsOfType(lines, "scene");
  long long exitFrame = -1;
  for (size_t i = 0; i + 1 < scenes.size(); ++i)
    if (scenes[i]["name"] == "GameMainS" + std::to_string(stage + 1)) {
      d.exitScene = scenes[i + 1]["name"];
      exitFrame = scenes[i + 1]["frame"];
      break;
    }
  for (auto& e : EventsOfType(lines, "analytics")) {
    if (exitFrame >= 0 && e["frame"].get<long long>() > exitFrame) break;
    d.started |= e["event"] == "level_start" && e["level"] == stage;
    d.won |= e["event"] == "level_complete" && e["level"] == stage;
    d.lost |= e["event"] == "level_fail" && e["level"] == stage;
  }
  // Only what the first duel did: after a loss the bot continues and may win the retry.
  bool stageCount = false, sum = false;
  for (auto& e : EventsOfType(lines, "setting")) {
    if (exitFrame >= 0 && e["frame"].get<long long>() > exitFrame) break;
    stageCount |= e["key"] == "winCount" + std::to_string(stage) && e["value"] == 1;
    sum |= e["key"] == "winCount_sum" && e["value"] == 1;
  }
  d.countersWritten = stageCount && sum;
  return d;
}

TEST_F(BattleRun, TheBotWinsAndLosesDuelsToTheEndAndLeavesForTheStory) {
  struct Case {
    int stage, skill;
    bool wantWin;
    const char* exit;
  } cases[] = {{0, 100, true, "DemoMain"}, {1, 100, true, "DemoMainTeaBreak"}, {4, 60, false, "DemoMainContinue"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit);
    // A few seeds: the first with the wanted outcome is checked.
    bool found = false;
    for (int seed = 1; seed <= 8 && !found; ++seed) {
      std::filesystem::remove_all(dir.path() + "/data");
      auto r = Run("--scene GameMainS" + std::to_string(c.stage + 1) + " --autoplay --autoplay-skill " +
                   std::to_string(c.skill) + " --seed " + std::to_string(seed) + " --frames 9000");
      ASSERT_EQ(r.code, 0) << r.output;
      auto lines = ReadJsonLines(trace());
      Duel d = Outcome(lines, c.stage);
      ASSERT_TRUE(d.started);
      ASSERT_TRUE(d.won || d.lost) << "seed " << seed << ": the duel did not end";
      if (d.won != c.wantWin) continue;
      found = true;
      EXPECT_EQ(d.exitScene, c.exit) << "seed " << seed;
      EXPECT_EQ(d.countersWritten, c.wantWin) << "seed " << seed;
    }
    EXPECT_TRUE(found) << "no seed gave the wanted outcome";
  }
}

}  // namespace
